#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "enemy/Coord.h"

class clsEnemy;

// A definition file with a new start cell, or the reason it cannot be written exactly.
struct StartCellRewrite {
  std::optional<std::string> Bytes;  // the whole file
  std::string WhyNot;                // when there are no bytes
};

// Whether two enemies read from definitions agree in all but the start cell (StartCell and
// Cell): what a rewrite of the start must keep. Every other field counts, Direction too: a new
// start changes where the enemy stands, never which way it walks or anything else.
bool SameButStart(const clsEnemy& a, const clsEnemy& b);

// Writes start into the XValue and YValue of the <properties> that sets it (the last one),
// changing no other byte, at the places the reader records as it reads. The result is read again
// and must be SameButStart; a value not written out plainly (a reference, a default) is refused.
StartCellRewrite RewriteStartCell(std::string_view bytes, const std::string& label, Coord start);

// The number of the <properties> element that sets the start (the last one under the root), as
// FindStartTags counts start tags; nothing when there is none or the encoding cannot be read.
std::optional<int32_t> StartElement(std::string_view bytes);

// A value of the definition: the attribute of the file's start tag number Element, counted from
// 0 in document order as FindStartTags counts them, and the ASCII text it is to hold.
struct AttributeValue {
  int32_t Element = 0;
  std::string Attribute;
  std::string Text;
  friend bool operator==(const AttributeValue&, const AttributeValue&) = default;
};

// Where a value stands in a definition: its element and the ones round it (innermost first),
// and its text as written when it can be rewritten in place, else why not.
struct ValueInFile {
  std::string Element;
  std::vector<std::string> Enclosing;
  bool SetsStart = false;  // the <properties> that sets the start: the last one under the root
  std::optional<std::string> Text;
  std::string WhyNot;
};
ValueInFile FindValue(std::string_view bytes, int32_t element, const std::string& attribute);

// Writes each value into its attribute, between the quotes that are there, changing no other
// byte of the file (as RewriteStartCell does). The result is read again and must give the new
// values and the same everything else, or the values are refused with the reason.
StartCellRewrite RewriteValues(std::string_view bytes, const std::string& label,
                               const std::vector<AttributeValue>& values);

// The values of after that differ from before, where the two files have the same elements with
// the same attributes written in them (after being before with values rewritten); nothing when
// they differ in more than values.
std::optional<std::vector<AttributeValue>> ChangedValues(std::string_view before,
                                                         std::string_view after);
