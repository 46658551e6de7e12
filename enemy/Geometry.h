#pragma once

#include <cstdint>
#include <optional>

#include "enemy/Coord.h"
#include "platform/WindowGeometry.h"

// The playfield's cells: 10 columns and 10 rows of 32 x 32 pixels, counted from 1, columns from
// left to right and rows from top to bottom. Together they fill the window's playfield picture.
inline constexpr int32_t kCellSize = 32;
inline constexpr int32_t kColumns = 10;
inline constexpr int32_t kRows = 10;
static_assert(kColumns * kCellSize == kPlayfieldSide && kRows * kCellSize == kPlayfieldSide);

// The enemy's box, one frame of its sprite sheet: one pixel wider and six taller than a cell.
inline constexpr int32_t kBoxWidth = 33;
inline constexpr int32_t kBoxHeight = 38;

// The sprite sheet holds this many frames side by side, each image above its mask.
inline constexpr int32_t kSheetFrames = 3;

// GetCoords counts cells from 1, so the position it gives lies this much to the right of and
// below the playfield pixel it stands for; the drawing takes it off again.
inline constexpr int32_t kCoordsShift = kCellSize;

// An offset runs from 0 to kCellSize inside a cell, so at one pixel a pass the enemy crosses a
// cell in this many passes.
inline constexpr int32_t kPassesOfACell = kCellSize + 1;

// The first playfield pixel of a column (across) or a row (down): its left or top edge.
constexpr int32_t CellEdge(int32_t columnOrRow) {
  return kCellSize * (columnOrRow - 1);
}

// The column (across) or row (down) that holds a pixel of the playfield, 0 to 319.
constexpr int32_t ColumnOrRowAt(int32_t pixel) {
  return pixel / kCellSize + 1;
}

// The cell of the playfield that holds the playfield pixel (x, y), or none off the playfield.
constexpr std::optional<Coord> CellUnder(int32_t x, int32_t y) {
  if (!OnPlayfield(x, y)) return std::nullopt;
  return Coord{ColumnOrRowAt(x), ColumnOrRowAt(y)};
}

// The cell the enemy is drawn in: the counted one, but a row lower while it stands at the
// bottom of its cell (offset 32 down), where a landed enemy stays for good. Across, the figure
// slides through the counted column, so the column is the counted one.
constexpr Coord DrawnCell(const Coord& cell, const Coord& offset) {
  return Coord{cell.X, offset.Y == kCellSize ? cell.Y + 1 : cell.Y};
}
