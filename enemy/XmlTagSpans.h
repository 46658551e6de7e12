#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where an attribute's value lies in a definition's code units, between its quotes.
struct ValueSpan {
  size_t Begin = 0;
  size_t End = 0;
};

struct AttributeSpan {
  std::string Name;
  ValueSpan Value;
};

// A start tag of a definition as it stands in its code units (see XmlCodeUnits).
struct TagSpans {
  std::string Name;     // ASCII; any other character is '?'
  int32_t Depth = 0;    // 0 for the root, 1 for its children ...
  int32_t Parent = -1;  // the number of the enclosing start tag, -1 for the root
  ValueSpan Tag;        // the whole start tag, from its '<' to just after its '>'
  std::vector<AttributeSpan> Attributes;

  // The value of the attribute written in the tag under that name, if there is one.
  std::optional<ValueSpan> Find(const std::string& attribute) const;
};

// Every start tag of the units in document order, found by the markup alone: comments,
// processing instructions, CDATA and the DOCTYPE are passed over, elements counted in depth.
// Tag number n is the n-th start tag of the file, as the window numbers the values it shows.
std::vector<TagSpans> FindTagSpans(const std::vector<uint32_t>& units);
