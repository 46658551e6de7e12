#include "playfield/MapWarnings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "enemy/TileMap.h"
#include "playfield/MapFile.h"

namespace {

// How many numbers one line of the file holds.
struct Line {
  int32_t Number = 0;
  int32_t Count = 0;
};

// The lines that hold numbers, in file order.
std::vector<Line> NumberedLines(std::string_view text) {
  std::vector<Line> lines;
  int32_t number = 1;
  bool inNumber = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!IsMapSeparator(c) && !inNumber) {
      if (lines.empty() || lines.back().Number != number) lines.push_back(Line{number, 0});
      ++lines.back().Count;
    }
    inNumber = !IsMapSeparator(c);
    if (EndsMapLine(c, i + 1 < text.size() ? text[i + 1] : '\0')) ++number;
  }
  return lines;
}

std::string Numbers(int32_t count) {
  return std::to_string(count) + (count == 1 ? " number" : " numbers");
}

std::string Cells(int32_t count) {
  return count == 1 ? "one cell" : std::to_string(count) + " cells";
}

// "cell 40, column 10 of row 4"
std::string CellName(int32_t index) {
  const Coord cell = CellOf(index);
  return "cell " + std::to_string(index) + ", column " + std::to_string(cell.X) + " of row " +
         std::to_string(cell.Y);
}

// What a line of the wrong length does to the cells after it, or nothing when its numbers run
// past the last cell, which the reader refuses. first is the cell its first number fills.
std::optional<std::string> LineMessage(const Line& line, int32_t first, const Line* next) {
  const std::string opening = "line " + std::to_string(line.Number) + " has " +
                              Numbers(line.Count) + ", not " + std::to_string(kColumns) + ": ";
  if (line.Count < kColumns) {
    const int32_t after = first + line.Count;  // the cell the next line's first number fills
    if (after > TileMap::kLast) return std::nullopt;
    return opening + "every later number moves back " + Cells(kColumns - line.Count) +
           " (the first of line " + std::to_string(next->Number) + " fills " + CellName(after) +
           ")";
  }
  const int32_t surplus = first + kColumns;  // the cell its eleventh number fills
  if (surplus > TileMap::kLast) return std::nullopt;
  std::string message = opening + "its 11th fills " + CellName(surplus);
  if (next != nullptr)
    message += ", and every later number moves on " + Cells(line.Count - kColumns);
  return message;
}

// The count of numbers when it leaves cells empty.
std::optional<std::string> CountMessage(int32_t total) {
  if (total >= TileMap::kLast) return std::nullopt;
  if (total == 0) return "the file holds no numbers: every cell is empty";
  const std::string empty = total + 1 == TileMap::kLast
                                ? "cell 100 is empty"
                                : "cells " + std::to_string(total + 1) + " to " +
                                      std::to_string(TileMap::kLast) + " are empty";
  return "the file holds " + Numbers(total) + "; " + empty;
}

}  // namespace

std::vector<Warning> MapWarnings(std::string_view text, const std::string& file) {
  std::vector<Warning> warnings;
  const std::vector<Line> lines = NumberedLines(text);
  int32_t total = 0;
  for (const Line& line : lines) total += line.Count;
  if (std::optional<std::string> message = CountMessage(total)) {
    warnings.push_back(Warning{file, 1, 0, *std::move(message)});
  }

  // One number per line, or all of them on one line, is a layout without rows to keep.
  const bool laidOutInLines =
      lines.size() > 1 &&
      std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.Count > 1; });
  if (!laidOutInLines) return warnings;

  int32_t first = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const Line* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
    // A short last line only leaves the last cells empty, which the count says.
    const bool shifts = line.Count > kColumns || (line.Count < kColumns && next != nullptr);
    if (shifts) {
      if (std::optional<std::string> message = LineMessage(line, first, next)) {
        warnings.push_back(Warning{file, line.Number, 1, *std::move(message)});
      }
    }
    first += line.Count;
  }
  return warnings;
}
