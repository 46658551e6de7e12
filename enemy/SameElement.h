#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whether a definition saved by another program still holds an element of the file as it was
// read, and where. An element is the same only where it stands as it was read: its whole start
// tag written alike, at the same place among its siblings (the same number of elements before
// it in its parent), and so on for every element round it up to the root. A file whose
// elements moved (one put before it, it moved into another section), or whose start tag
// changed, does not hold it, so nothing is written into an element that only looks the same.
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
