#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A place in a document as the protocol gives it: a line counted from 0 and a character
// counted in UTF-16 code units from the line's start, the protocol's default.
struct TextPosition {
  int64_t Line = 0;
  int64_t Character = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// The byte of UTF-8 text at a position. A line past the end gives the end of the text and a
// character past the line's end gives its end (before its LF), as the protocol asks; a
// position inside a character of four bytes gives that character's start.
size_t ByteOffset(std::string_view text, TextPosition position);

// The position of a byte of the text (the end for an offset past it).
TextPosition PositionAt(std::string_view text, size_t offset);

// The position of line and column as this program's messages count them: from 1, a column
// being one character. Line 0 gives the text's start; a column past the line's end, its end.
TextPosition PositionOfColumn(std::string_view text, int32_t line, int32_t column);
