// PNG files as libpng reads them back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/PngImage.h"
#include "tests/PngReader.h"
#include "tests/TestFiles.h"

namespace {

TEST(PngImageTest, EachChannelLandsInItsOwnPlace) {
  struct Case {
    int32_t X, Y;
    uint32_t Color;  // 0x00RRGGBB
    png_byte Red, Green, Blue;
  };
  // The pure colours show which channel went astray; 0x123456 has three different bytes, so
  // swapping any two channels changes it.
  const Case cases[] = {
      {0, 0, 0xFF0000, 0xFF, 0x00, 0x00}, {1, 0, 0x00FF00, 0x00, 0xFF, 0x00},
      {2, 0, 0x0000FF, 0x00, 0x00, 0xFF}, {0, 1, 0x123456, 0x12, 0x34, 0x56},
      {1, 1, 0x000000, 0x00, 0x00, 0x00}, {2, 1, 0xFFFFFF, 0xFF, 0xFF, 0xFF},
  };
  // No case has 0x80 in any channel, so a pixel left at this grey fails all three of its checks.
  Picture picture(3, 2, 0x808080);
  for (const Case& c : cases) picture.SetPixel(c.X, c.Y, c.Color);
  TempDir dir;
  const std::filesystem::path path = dir.Path() / "channels.png";
  WritePng(path, picture);
  png_uint_32 width = 0, height = 0;
  const std::vector<png_byte> rgb = ReadRgb(path, width, height);
  // Asserted rather than expected, because the offsets below index rgb by this size.
  ASSERT_EQ(width, 3u);
  ASSERT_EQ(height, 2u);
  for (const Case& c : cases) {
    // Rows are packed without padding, three bytes a pixel: (1, 1) starts at (1 * 3 + 1) * 3 = 12.
    const png_byte* pixel = &rgb[(static_cast<size_t>(c.Y) * width + c.X) * 3];
    EXPECT_EQ(pixel[0], c.Red) << "red at " << c.X << "," << c.Y;
    EXPECT_EQ(pixel[1], c.Green) << "green at " << c.X << "," << c.Y;
    EXPECT_EQ(pixel[2], c.Blue) << "blue at " << c.X << "," << c.Y;
  }
}

}  // namespace
