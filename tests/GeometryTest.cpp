// Where the playfield lies in the window and which cell a pixel or a map index names: the
// mappings the editor's pointer, the overlay and the messages all go through.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "platform/WindowGeometry.h"

namespace {

std::string Words(const std::optional<Coord>& cell) {
  if (!cell) return "no cell";
  return "column " + std::to_string(cell->X) + ", row " + std::to_string(cell->Y);
}

// The cell under a window pixel, as the editor finds it for the pointer.
std::optional<Coord> CellUnderWindowPixel(int32_t x, int32_t y, int32_t scale) {
  return CellUnder(PlayfieldX(x, scale), PlayfieldY(y, scale));
}

TEST(Geometry, WindowPixelsFindTheCellUnderThemUpToThePlayfieldsEdges) {
  const struct {
    int32_t scale, x, y;
    std::optional<Coord> cell;
  } cases[] = {
      {1, 3, 4, std::nullopt},  // the window's margin left of the playfield
      {1, 4, 3, std::nullopt},  // and above it
      {1, 4, 4, Coord{1, 1}},
      {1, 35, 35, Coord{1, 1}},
      {1, 36, 4, Coord{2, 1}},
      {1, 4, 36, Coord{1, 2}},
      {1, 323, 323, Coord{10, 10}},
      {1, 324, 4, std::nullopt},    // the margin on the right
      {1, 4, 324, std::nullopt},    // the strip below
      {1, 200, 372, std::nullopt},  // the window's last row
      {1, -1, 10, std::nullopt},    // a drag beyond the window's left edge
      {3, 11, 12, std::nullopt},
      {3, 12, 11, std::nullopt},
      {3, 12, 12, Coord{1, 1}},
      {3, 107, 107, Coord{1, 1}},  // the last window pixel of playfield pixel 31
      {3, 108, 12, Coord{2, 1}},
      {3, 971, 971, Coord{10, 10}},
      {3, 972, 12, std::nullopt},
      {3, 12, 972, std::nullopt},
      {3, -1, -1, std::nullopt},
      {3, -12, 12, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words(CellUnderWindowPixel(c.x, c.y, c.scale)), Words(c.cell))
        << "window pixel (" << c.x << ", " << c.y << ") at scale " << c.scale;
  }
}

TEST(Geometry, PlayfieldPixelsBeginWhereTheWindowShowsThem) {
  const struct {
    int32_t scale, playfield, windowX, windowY;
  } cases[] = {
      {1, 0, 4, 4},         {1, 319, 323, 323}, {3, 0, 12, 12}, {3, 319, 969, 969},
      {8, 320, 2592, 2592}, {2, -4, 0, 0},  // the window's corner lies four pixels before the
                                            // playfield's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowX(c.playfield, c.scale), c.windowX) << c.playfield << " at scale " << c.scale;
    EXPECT_EQ(WindowY(c.playfield, c.scale), c.windowY) << c.playfield << " at scale " << c.scale;
  }
}

// Every window pixel lies in the square of the playfield pixel it maps to, beside the window
// (a drag goes on past its edges) as well as on it.
TEST(Geometry, EveryWindowPixelLiesInThePlayfieldPixelItShows) {
  for (int32_t scale = kSmallestScale; scale <= kLargestScale; ++scale) {
    for (int32_t w = -3 * scale; w < (kPlainInsideHeight + kPassNumbersHeight + 3) * scale; ++w) {
      const int32_t x = PlayfieldX(w, scale), y = PlayfieldY(w, scale);
      ASSERT_TRUE(WindowX(x, scale) <= w && w < WindowX(x + 1, scale))
          << "window pixel " << w << " at scale " << scale << " maps to column " << x;
      ASSERT_TRUE(WindowY(y, scale) <= w && w < WindowY(y + 1, scale))
          << "window pixel " << w << " at scale " << scale << " maps to row " << y;
    }
  }
  EXPECT_EQ(PlayfieldX(INT32_MIN, 3), -715827883 - kPlayfieldLeft);
}

TEST(Geometry, CellOfTakesAMapIndexBackToItsColumnAndRow) {
  // Index 0 is no cell; the rule gives it the end of row 0.
  const struct {
    int32_t index, column, row;
  } cases[] = {
      {1, 1, 1},     {10, 10, 1},  {11, 1, 2}, {45, 5, 5},    {91, 1, 10},
      {100, 10, 10}, {101, 1, 11}, {-9, 1, 0}, {-10, 10, -1}, {0, 10, 0},
  };
  for (const auto& c : cases) {
    const Coord cell = CellOf(c.index);
    EXPECT_EQ(cell, (Coord{c.column, c.row})) << "index " << c.index;
  }
  for (int32_t index = -35; index <= 135; ++index) {
    const Coord cell = CellOf(index);
    ASSERT_TRUE(cell.X >= 1 && cell.X <= kColumns) << "index " << index;
    ASSERT_EQ(MapIndex(cell.X, cell.Y), index);
  }
}

}  // namespace
