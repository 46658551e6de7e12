#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Fault.h"

#include "playfield/Module1.h"

// What stands between the numbers of map.txt: blanks, tabs, carriage returns and line ends, and
// at most one comma between two numbers. A line end also begins the next line of the file.
inline constexpr char kMapComma = ',';
inline constexpr char kMapLineEnd = '\n';
constexpr bool IsMapSeparator(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == kMapLineEnd || c == kMapComma;
}

// Reads map.txt into the map: whole numbers separated by commas, spaces or line ends, the k-th
// number to index k, at most 100 of them. Separators and blank lines after the last number end
// the file. A missing file, text that is not a 16-bit whole number and a hundred-and-first
// number are faults naming the file, line and column; a number written with O or l for a digit
// is such a fault, which says what was likely meant.
void ReadMapFile(const std::filesystem::path& path, TileMap& map = Map);

// The same reading from the file's text; label names the file in messages. With places, the
// place of each number read is added to them, in the order read.
void ReadMapText(std::string_view text, const std::string& label, TileMap& map,
                 std::vector<FaultPlace>* places = nullptr);

// Where the number of Map index index stands in map.txt's text; nothing when the text holds no
// number for it (it has fewer) or does not read.
std::optional<FaultPlace> MapNumberPlace(std::string_view text, const std::string& label,
                                         int32_t index);
