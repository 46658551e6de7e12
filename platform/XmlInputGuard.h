#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The most attributes one start tag may have. No definition needs more than a handful; the
// XML parser's check that no attribute is written twice compares each with all before it, so
// a tag of many thousands would hold the reader (and a watching window) for seconds or minutes.
inline constexpr size_t kMostAttributesInATag = 64;

// What a document holds that the XML parser must not be given, found by a pass of our own over
// its characters before the parser sees them, with where it stands (line and column counted
// from 1, lines ending at LF, a column being one character) and what is wrong in plain words.
struct XmlRefusal {
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Words;
};

// The first of: a NUL character anywhere (XML allows none, and the parser takes one for the end
// of the text and reads no further, so what follows it would be read by nobody but the
// program's own passes over the bytes); a start tag with more than kMostAttributesInATag
// attributes. The characters are read in the encoding the parser reads them in: UTF-16 or
// UTF-32 shown by a byte-order mark or the first '<', else one byte a unit. Nothing when there
// is nothing to refuse.
std::optional<XmlRefusal> FindRefusedInput(std::string_view bytes);
