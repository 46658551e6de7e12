// Drawing into the window's layer: blending, clipping, and every pixel of a shape drawn once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/LayerDrawing.h"

namespace {

std::string Hex(uint32_t argb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

// The layer as rows of characters: '.' transparent, '#' the colour drawn once, '?' else.
std::vector<std::string> Drawn(const Layer& layer, uint32_t once) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < layer.Height; ++y) {
    std::string row;
    for (int32_t x = 0; x < layer.Width; ++x) {
      const uint32_t pixel = layer.At(x, y);
      row += pixel == 0 ? '.' : pixel == once ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(LayerTest, MakeLayerIsTransparent) {
  const Layer layer = MakeLayer(3, 2);
  EXPECT_EQ(layer.Width, 3);
  EXPECT_EQ(layer.Height, 2);
  EXPECT_EQ(layer.Pixels, std::vector<uint32_t>(6, 0u));
}

TEST(LayerTest, BlendOverFollowsStraightAlpha) {
  struct Case {
    uint32_t Front, Back, Expected;
  };
  const Case cases[] = {
      {0xFF123456, 0xFFABCDEF, 0xFF123456},  // opaque replaces
      {0x00123456, 0xFFABCDEF, 0xFFABCDEF},  // transparent leaves
      {0x80FF0000, 0x00000000, 0x80FF0000},  // over nothing: the front as it is
      {0x80FF0000, 0xFF0000FF, 0xFF80007F},  // half red over opaque blue
      {0x80FFFFFF, 0x80000000, 0xC0AAAAAA},  // half white over half black: 2/3 white
      {0xFF000000, 0x00FFFFFF, 0xFF000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(BlendOver(c.Front, c.Back)), Hex(c.Expected))
        << Hex(c.Front) << " over " << Hex(c.Back);
  }
}

TEST(LayerTest, BlendOverOpaqueRoundsEachChannel) {
  struct Case {
    uint32_t Front, Back, Expected;
  };
  const Case cases[] = {
      {0x00FF0000, 0x00D4D0C8, 0x00D4D0C8}, {0xFF00FF00, 0x00D4D0C8, 0x0000FF00},
      {0x80FF0000, 0x000000FF, 0x0080007F}, {0x80FF0000, 0x00FFFFFF, 0x00FF7F7F},
      {0x01FFFFFF, 0x00000000, 0x00010101}, {0xFE000000, 0x00FFFFFF, 0x00010101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(BlendOverOpaque(c.Front, c.Back)), Hex(c.Expected))
        << Hex(c.Front) << " over " << Hex(c.Back);
  }
}

TEST(LayerTest, ClearMakesEveryPixelTransparent) {
  Layer layer = MakeLayer(4, 3);
  FillRect(layer, 0, 0, 4, 3, 0xFF00FF00);
  Clear(layer);
  EXPECT_EQ(layer.Pixels, std::vector<uint32_t>(12, 0u));
}

// Shapes reaching past the edges are cut off there, and a half-transparent colour shows that
// no pixel was drawn twice.
TEST(LayerTest, ShapesAreClippedAndDrawEachPixelOnce) {
  constexpr uint32_t kHalf = 0x80FF0000;
  struct Case {
    const char* Name;
    void (*Draw)(Layer&);
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"FillRect inside",
       [](Layer& l) { FillRect(l, 1, 1, 3, 2, kHalf); },
       {".....", ".###.", ".###.", "....."}},
      {"FillRect past every edge",
       [](Layer& l) { FillRect(l, -2, -2, 100, 100, kHalf); },
       {"#####", "#####", "#####", "#####"}},
      {"FillRect empty",
       [](Layer& l) { FillRect(l, 1, 1, 0, 3, kHalf); },
       {".....", ".....", ".....", "....."}},
      {"FillRect far away",
       [](Layer& l) { FillRect(l, 2147483000, 0, 2000, 2, kHalf); },
       {".....", ".....", ".....", "....."}},
      {"Line diagonal",
       [](Layer& l) { Line(l, 0, 0, 3, 3, kHalf); },
       {"#....", ".#...", "..#..", "...#."}},
      {"Line backwards and shallow",
       [](Layer& l) { Line(l, 4, 3, 0, 1, kHalf); },
       {".....", "##...", "..##.", "....#"}},
      {"Line one point",
       [](Layer& l) { Line(l, 2, 2, 2, 2, kHalf); },
       {".....", ".....", "..#..", "....."}},
      {"Line from outside",
       [](Layer& l) { Line(l, -3, 1, 7, 1, kHalf); },
       {".....", "#####", ".....", "....."}},
      {"RectOutline",
       [](Layer& l) { RectOutline(l, 0, 0, 5, 4, 1, kHalf); },
       {"#####", "#...#", "#...#", "#####"}},
      {"RectOutline thick fills",
       [](Layer& l) { RectOutline(l, 1, 0, 3, 4, 2, kHalf); },
       {".###.", ".###.", ".###.", ".###."}},
      {"RectOutline clipped",
       [](Layer& l) { RectOutline(l, -1, -1, 4, 4, 1, kHalf); },
       {"..#..", "..#..", "###..", "....."}},
  };
  for (const Case& c : cases) {
    Layer layer = MakeLayer(5, 4);
    c.Draw(layer);
    EXPECT_EQ(Drawn(layer, kHalf), c.Expected) << c.Name;
  }
}

TEST(LayerTest, ShapesBlendOverWhatIsThere) {
  Layer layer = MakeLayer(2, 1);
  FillRect(layer, 0, 0, 2, 1, 0xFF0000FF);
  BlendPixel(layer, 1, 0, 0x80FF0000);
  BlendPixel(layer, 5, 5, 0xFFFFFFFF);  // outside: nothing
  EXPECT_EQ(Hex(layer.At(0, 0)), Hex(0xFF0000FF));
  EXPECT_EQ(Hex(layer.At(1, 0)), Hex(0xFF80007F));
}

}  // namespace
