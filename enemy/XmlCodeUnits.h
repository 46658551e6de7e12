#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A definition file's bytes as a row of code units, so that its markup can be found whatever its
// encoding: one byte a unit for UTF-8 and the encodings that agree with ASCII, two bytes for
// UTF-16 of either byte order. A unit below 128 is that ASCII character.
struct XmlCodeUnits {
  size_t Start = 0;  // bytes of the byte-order mark before the first unit
  size_t Width = 1;  // bytes per unit
  bool BigEndian = false;
  std::vector<uint32_t> Units;

  // Where unit number index begins in the bytes.
  size_t ByteAt(size_t index) const { return Start + index * Width; }

  // ASCII text in this encoding, byte-order mark not included.
  std::string Encode(std::string_view ascii) const;
};

// The units of bytes, or nothing for an encoding this program cannot rewrite in place (UTF-32,
// EBCDIC, an odd number of bytes of UTF-16).
std::optional<XmlCodeUnits> CodeUnitsOf(std::string_view bytes);
