#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A document's bytes as the units the XML parser splits them into before it decodes them: two
// bytes a unit for UTF-16 and four for UTF-32, as a byte-order mark or the bytes of the first
// '<' show, else one byte a unit. A unit below 128 is that ASCII character in all of them.
struct XmlUnits {
  std::u32string Units;
  size_t Start = 0;  // bytes of a byte-order mark before the first unit
  size_t Width = 1;  // bytes a unit
  bool BigEndian = false;
  std::string Declared;  // the encoding the XML declaration names, in capitals; empty if none
  bool Utf8 = false;     // read as UTF-8: one byte a unit, and no other encoding declared

  // Where unit number index begins in the bytes.
  size_t ByteAt(size_t index) const { return Start + index * Width; }

  // Whether the unit begins a character: the second unit of a UTF-16 pair and a continuation
  // byte of UTF-8 are no character of their own.
  bool BeginsCharacter(char32_t unit) const {
    return !(Utf8 && (unit & 0xC0) == 0x80) && !(Width == 2 && unit >= 0xDC00 && unit < 0xE000);
  }
};

// The units of bytes; a last unit cut short is left out (the parser refuses it).
XmlUnits UnitsOf(std::string_view bytes);

// Where a unit stands: line and column counted from 1, lines ending at LF, a column being one
// character.
struct XmlPlace {
  int32_t Line = 1;
  int32_t Column = 1;
};
XmlPlace PlaceOf(const XmlUnits& units, size_t index);

// What a document holds that the XML parser must not be given, found by a pass of our own over
// its units before the parser sees them, with where it stands and what is wrong in plain words.
struct XmlRefusal {
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Words;
};
