// Where the window tells it changed: every marked pixel lies in a rectangle taken, the
// rectangles do not overlap, stay inside the picture, and hold only the tiles marked; and the
// tiles found by comparing the picture with the one last sent hold every pixel that differs,
// and only tiles where one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/Fault.h"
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

// The tiles where two pictures differ, found pixel by pixel: in every row and column, the first
// and the last among them (a row of tiles skipped, or the narrow last column, would be missed).
TEST(DirtyTilesTest, DifferingTilesHoldEveryPixelThatDiffersAndNoTileThatDoesNot) {
  struct Case {
    const char* What;
    std::vector<std::pair<int32_t, int32_t>> Changed;  // pixels (x, y) of a 26 x 21 picture
    const char* Taken;
  };
  const Case cases[] = {
      {"the same pictures", {}, ""},
      {"the first pixel", {{0, 0}}, "0,0 8x8"},
      {"the last pixel", {{25, 20}}, "24,16 2x5"},
      {"in the last row", {{3, 20}}, "0,16 8x5"},
      {"in the last column", {{24, 9}}, "24,8 2x8"},
      {"two far apart stay apart", {{1, 1}, {17, 18}}, "0,0 8x8 16,16 8x5"},
      {"a tile's last row and the next tile's first", {{9, 7}, {9, 8}}, "8,0 8x16"},
  };
  const auto picture = [](uint32_t seed) {
    std::vector<uint32_t> pixels(26 * 21);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = (seed * 0x9E3779B1u + i * 0x85EBCA6Bu) & 0xFFFFFF;
    return pixels;
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> before = picture(7);
    std::vector<uint32_t> now = before;
    for (const auto& [x, y] : c.Changed) now[static_cast<size_t>(y * 26 + x)] ^= 0x000001;
    EXPECT_EQ(Text(DifferingTiles(now, before, 26, 21, 8)), c.Taken) << c.What;
  }
  // Random changes over a picture the window's size: each differing pixel lies in exactly one
  // rectangle taken, and each tile taken holds a differing pixel.
  std::mt19937 random(30);
  constexpr int32_t kWidth = 326, kHeight = 373, kTile = 4;
  for (int32_t round = 0; round < 50; ++round) {
    std::vector<uint32_t> before(kWidth * kHeight, 0xD4D0C8), now = before;
    const int32_t changes = static_cast<int32_t>(random() % 40);
    for (int32_t i = 0; i < changes; ++i) now[random() % now.size()] = random() & 0xFFFFFF;
    std::vector<int32_t> covered(now.size(), 0);
    for (const Rect& r : DifferingTiles(now, before, kWidth, kHeight, kTile)) {
      for (int32_t ty = r.Y; ty < r.Y + r.Height; ty += kTile) {
        for (int32_t tx = r.X; tx < r.X + r.Width; tx += kTile) {
          bool differs = false;
          for (int32_t y = ty; y < std::min(ty + kTile, kHeight); ++y) {
            for (int32_t x = tx; x < std::min(tx + kTile, kWidth); ++x) {
              const auto at = static_cast<size_t>(y * kWidth + x);
              ++covered[at];
              differs = differs || now[at] != before[at];
            }
          }
          EXPECT_TRUE(differs) << "round " << round << ": the tile at " << tx << "," << ty;
        }
      }
    }
    for (size_t at = 0; at < now.size(); ++at) {
      if (now[at] != before[at]) {
        EXPECT_EQ(covered[at], 1) << "round " << round << ": pixel " << at % kWidth << ","
                                  << at / kWidth;
      }
    }
  }
  const std::vector<uint32_t> small(10);
  EXPECT_THROW(DifferingTiles(small, small, 26, 21, 8), Fault) << "pictures of another size";
}

// Areas close together go as one, far apart they stay apart, and a crowd of them goes as the
// rectangle that holds them all.
TEST(DirtyTilesTest, AreasAreJoinedWhereTheRectangleHoldingThemCostsLessThanARequest) {
  struct Case {
    const char* What;
    std::vector<Rect> Areas;
    const char* Joined;
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"one", {{5, 5, 4, 4}}, "5,5 4x4"},
      {"side by side", {{0, 0, 4, 4}, {4, 0, 4, 4}}, "0,0 8x4"},
      {"a gap of the extra pixels exactly", {{0, 0, 4, 4}, {8, 0, 4, 4}}, "0,0 12x4"},
      {"a gap a column wider", {{0, 0, 4, 4}, {9, 0, 4, 4}}, "0,0 4x4 9,0 4x4"},
      {"far apart", {{0, 0, 4, 4}, {300, 360, 4, 4}}, "0,0 4x4 300,360 4x4"},
      {"a chain, each near the next", {{0, 0, 4, 4}, {20, 0, 4, 4}, {4, 0, 16, 4}}, "0,0 24x4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(JoinedWhereCheaper(c.Areas, 16)), c.Joined) << c.What;
  std::vector<Rect> crowd;
  for (int32_t i = 0; i < 49; ++i) crowd.push_back(Rect{i * 6, i * 7, 1, 1});
  EXPECT_EQ(Text(JoinedWhereCheaper(crowd, 0)), "0,0 289x337") << "a crowd";
  crowd.pop_back();
  EXPECT_EQ(JoinedWhereCheaper(crowd, 0).size(), crowd.size()) << "a few apart";
}

}  // namespace
