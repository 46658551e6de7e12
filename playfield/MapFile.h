#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "enemy/TileMap.h"

// What stands between the numbers of map.txt: blanks, tabs, carriage returns and line ends, and
// at most one comma between two numbers. A line end, or a carriage return alone, also begins
// the next line of the file.
inline constexpr char kMapComma = ',';
inline constexpr char kMapLineEnd = '\n';
constexpr bool IsMapSeparator(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == kMapLineEnd || c == kMapComma;
}

// Whether c, followed by next, ends a line: a line end, or a carriage return alone, as some
// editors end lines. Of a carriage return and a line end together only the line end counts.
constexpr bool EndsMapLine(int c, int next) {
  return c == kMapLineEnd || (c == '\r' && next != kMapLineEnd);
}

// Reads map.txt into the map: whole numbers separated by commas, spaces or line ends, the k-th
// number to index k, at most 100 of them. Separators and blank lines after the last number end
// the file. A missing file, text that is not a 16-bit whole number and a hundred-and-first
// number are faults naming the file, line and column; a number written with O or l for a digit
// is such a fault, which says what was likely meant.
void ReadMapFile(const std::filesystem::path& path, TileMap& map);

// Where each number of a map file stands: the line and column of its first character, by map
// index; 0, 0 for an index the file writes no number for.
struct MapPlace {
  int32_t Line = 0;
  int32_t Column = 0;
};
using MapPlaces = std::array<MapPlace, TileMap::kLast + 1>;

// The same reading from the file's text; label names the file in messages. With places, where
// each number stood goes there too.
void ReadMapText(std::string_view text, const std::string& label, TileMap& map,
                 MapPlaces* places = nullptr);
