#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Warning.h"
#include "enemy/Coord.h"
#include "enemy/TileMap.h"
#include "platform/XmlDocument.h"

// The likely mistakes in a definition file whose root element is root, each at the element it
// concerns and naming file, in file order: names of sections and ifs that are one slip from a
// known one; missing sections; a <properties> that replaces an earlier one's start and
// direction; a child of an <if> that is no command (with the command it was likely meant to be)
// or that an <EndIf> before it keeps from running; Item, Operand and XValue values that the
// rules never act on, and a Direction one slip from "Left" or "Right"; a start cell out of sight
// or too low for the falling rule, or written with a fraction; a frame count that never animates
// or reaches past the sprite sheet, and a delay below 1; all as the last section that sets them
// leaves them. What the reader refuses (missing attributes, values that do not convert) is left
// to it and gives no warning. Without a map, a start inside a block is not looked for.
std::vector<Warning> DefinitionWarnings(const XmlNode& root, const std::string& file);

// A definition's warnings with the start cell's kept apart, so that it can be worked out again
// for a start the designer moved, without the file being read again.
struct DefinitionChecks {
  std::vector<Warning> Warnings;  // all but the start cell's, in file order
  // The <properties> element whose start counts (file, line and column; no message), if any.
  std::optional<Warning> StartAt;
  // The start as that element writes it, when both values convert, and the warnings about how
  // it is written, which hold only while the start is that one.
  std::optional<Coord> FileStart;
  std::vector<Warning> WhileFileStart;
};
DefinitionChecks CheckDefinition(const XmlNode& root, const std::string& file);

// The checks' warnings with the start cell's for start on map, in file order.
std::vector<Warning> DefinitionWarnings(const DefinitionChecks& checks, Coord start,
                                        const TileMap& map);
