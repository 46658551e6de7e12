// Where the window tells it changed: every marked pixel lies in a rectangle taken, the
// rectangles do not overlap, stay inside the picture, and hold only the tiles marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DirtyTiles.h"

namespace {

std::string Text(const std::vector<Rect>& areas) {
  std::string text;
  for (const Rect& r : areas) {
    text += (text.empty() ? "" : " ") + std::to_string(r.X) + "," + std::to_string(r.Y) + " " +
            std::to_string(r.Width) + "x" + std::to_string(r.Height);
  }
  return text;
}

TEST(DirtyTilesTest, TakesTheMarkedTilesAsFewRectanglesInsideThePicture) {
  struct Case {
    const char* What;
    std::vector<Rect> Marked;
    const char* Taken;
  };
  // A picture of 26 x 21 in tiles of 8: four columns of tiles, the last 2 wide; three rows,
  // the last 5 high.
  const Case cases[] = {
      {"nothing", {}, ""},
      {"an empty rectangle", {{3, 3, 0, 5}, {3, 3, 5, -1}}, ""},
      {"one pixel", {{9, 1, 1, 1}}, "8,0 8x8"},
      {"across two tiles", {{7, 7, 2, 2}}, "0,0 16x16"},
      {"two far apart stay apart", {{0, 0, 1, 1}, {25, 20, 1, 1}}, "0,0 8x8 24,16 2x5"},
      {"a run joined with the same run below", {{8, 0, 9, 1}, {8, 12, 9, 1}}, "8,0 16x16"},
      {"a run below that is not the same", {{8, 0, 9, 1}, {8, 12, 1, 1}}, "8,0 16x8 8,8 8x8"},
      {"beyond every edge", {{-100, -100, 1000, 1000}}, "0,0 26x21"},
      {"wholly outside", {{26, 0, 5, 5}, {0, 21, 5, 5}, {-5, -5, 5, 5}}, ""},
  };
  for (const Case& c : cases) {
    DirtyTiles tiles(26, 21, 8);
    for (const Rect& r : c.Marked) tiles.Mark(r);
    EXPECT_EQ(tiles.Any(), std::string(c.Taken) != "") << c.What;
    EXPECT_EQ(Text(tiles.Take()), c.Taken) << c.What;
    EXPECT_FALSE(tiles.Any()) << c.What;
    EXPECT_EQ(Text(tiles.Take()), "") << c.What << ": taken twice";
  }
}

TEST(DirtyTilesTest, MarkAllIsTheWholePicture) {
  DirtyTiles tiles(326, 373, 8);
  tiles.MarkAll();
  EXPECT_EQ(Text(tiles.Take()), "0,0 326x373");
}

}  // namespace
