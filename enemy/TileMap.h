#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "enemy/Coord.h"
#include "enemy/Geometry.h"

// The tile map: which cells of the 10 x 10 playfield hold a block. Cell (c, r), both counted
// from 1, is index 10 * (r - 1) + c; index 0 belongs to no cell and always holds 0. Zero is an
// empty cell, any other value a block; the script compares exact values, so all are kept.
class TileMap {
 public:
  static constexpr int32_t kLast = 100;

  // The value at index; an index outside 0..100 is a fault.
  int16_t operator()(int32_t index) const { return cells_[InTheMap(index)]; }

  // Who among the rules looks at the map: the falling rule at the cells below the enemy's cell,
  // the script at the cell ahead in the enemy's row.
  enum class Looker { FallingRule, Script };

  // The value at index, looked at by a rule for the enemy standing in cell: the same lookup,
  // whose fault outside the map says who looked at which cell.
  int16_t LookedAt(int32_t index, Looker who, const Coord& cell) const {
    if (index < 0 || index > kLast) LookedOutside(index, who, cell);
    return cells_[static_cast<size_t>(index)];
  }

  // Stores a value read from the map file; index 0 is never written by the game.
  void Set(int32_t index, int16_t value) { cells_[InTheMap(index)] = value; }

  // Empties every cell, as at program start.
  void Clear() { cells_.fill(0); }

  friend bool operator==(const TileMap&, const TileMap&) = default;

 private:
  // Every lookup of every pass comes here: the check is inline, the fault out of line.
  static size_t InTheMap(int32_t index) {
    if (index < 0 || index > kLast) OutsideTheMap(index);
    return static_cast<size_t>(index);
  }
  [[noreturn, gnu::cold]] static void OutsideTheMap(int32_t index);
  [[noreturn, gnu::cold]] static void LookedOutside(int32_t index, Looker who, const Coord& cell);

  std::array<int16_t, kLast + 1> cells_{};
};

// The Map index of the cell at column c, row r, in 32-bit arithmetic without any clamping: a
// column outside 1..10 lands in a neighbouring row.
int32_t MapIndex(int32_t column, int32_t row);

// The column (X) and row (Y) of a Map index, the one with the column in 1..10 that MapIndex
// takes back to it: index 0 is column 10 of row 0, an index past 100 lies below row 10.
Coord CellOf(int32_t index);
