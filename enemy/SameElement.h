#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whether a definition saved by another program still holds an element of the file as it was
// read: its start tag written alike at the same place among its siblings, and so for every
// element up to the root, so that nothing is written into an element that only looks the same.
struct SameElement {
  enum class Found {
    Same,     // Element is its number in the other file
    Moved,    // its start tag stands, written alike, at another place
    Changed,  // no element stands at its place with its start tag and none is elsewhere
  };
  Found Where = Found::Changed;
  int32_t Element = 0;
};

// The element numbered element of before (counted as FindStartTags counts start tags), looked
// for in after. A file whose encoding cannot be read for it holds nothing the same.
SameElement FindSameElement(std::string_view before, int32_t element, std::string_view after);
