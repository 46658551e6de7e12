/*
 * Blits between tiny pictures and compares the outcome pixel by pixel with a picture spelled out
 * as rows of letters. Draw makes both the inputs and the expected pictures. Each test builds its
 * own pictures; where it blits more than once, later calls work on what earlier ones left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/BitBlt.h"
#include "platform/Picture.h"

namespace {

// A picture drawn from rows of characters, one per pixel, through a palette.
Picture Draw(const std::vector<std::string>& rows) {
  auto color = [](char c) -> uint32_t {
    switch (c) {
      case 'W':
        return 0xFFFFFF;
      case 'K':
        return 0x000000;
      case 'R':
        return 0xFF0000;
      case 'G':
        return 0x00FF00;
      case 'Y':
        return 0xFFFF00;
      default:
        return 0x123456;  // '.', something no raster operation can make by chance
    }
  };
  // The first row alone sets the width, so rows must not be empty and no row may be shorter than
  // the first.
  Picture picture(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 0);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, color(rows[y][x]));
  }
  return picture;
}

void ExpectPicture(const Picture& actual, const std::vector<std::string>& expected) {
  const Picture wanted = Draw(expected);
  // A size mismatch leaves this helper before Pixel is asked for coordinates that one picture
  // lacks; the calling test still goes on.
  ASSERT_EQ(actual.Width(), wanted.Width());
  ASSERT_EQ(actual.Height(), wanted.Height());
  for (int32_t y = 0; y < actual.Height(); ++y) {
    for (int32_t x = 0; x < actual.Width(); ++x) {
      EXPECT_EQ(actual.Pixel(x, y), wanted.Pixel(x, y)) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST(BitBlt, RasterOperationsCombineBitByBit) {
  struct Case {
    int32_t Rop;
    uint32_t Expected;
  };
  // The low bytes mix all four bit pairs: 0x33 AND 0x55 is 0x11, 0x33 OR 0x55 is 0x77.
  const uint32_t dest = 0x0F0F33, src = 0x00FF55;
  for (const Case& c :
       {Case{SRCCOPY, 0x00FF55}, Case{SRCAND, 0x000F11}, Case{SRCPAINT, 0x0FFF77}}) {
    Picture to(1, 1, dest);
    Picture from(1, 1, src);
    EXPECT_NE(BitBlt(to.GetSurface(), 0, 0, 1, 1, from.GetSurface(), 0, 0, c.Rop), 0);
    EXPECT_EQ(to.Pixel(0, 0), c.Expected) << std::hex << "rop " << c.Rop;
  }
}

TEST(BitBlt, MaskThenImageShowsTheFigureOnlyWhereTheMaskIsBlack) {
  // Frame: image in the top row, mask below; where the mask is white the image is black.
  Picture sheet = Draw({"KRGK", "WKKW"});
  Picture field = Draw({"YYYY", "...."});
  // The mask must go first: AND turns YYYY into YKKY, then OR lays KRGK into the black gap, giving
  // YRGY. The other way round, the mask would wipe out the figure.
  BitBlt(field.GetSurface(), 0, 0, 4, 1, sheet.GetSurface(), 0, 1, SRCAND);
  BitBlt(field.GetSurface(), 0, 0, 4, 1, sheet.GetSurface(), 0, 0, SRCPAINT);
  ExpectPicture(field, {"YRGY", "...."});
}

TEST(BitBlt, ClipsToTheDestination) {
  Picture source = Draw({"RG", "GR"});
  Picture field = Draw({"...", "...", "..."});
  // Source column 0 falls at x = -1 and row 1 at y = 3, so just the pixel at (1, 0), a G, lands,
  // at (0, 2).
  BitBlt(field.GetSurface(), -1, 2, 2, 2, source.GetSurface(), 0, 0, SRCCOPY);
  ExpectPicture(field, {"...", "...", "G.."});
  BitBlt(field.GetSurface(), 2, -1, 2, 2, source.GetSurface(), 0, 0, SRCCOPY);
  ExpectPicture(field, {"..G", "...", "G.."});
}

TEST(BitBlt, NeverReadsOutsideTheSource) {
  // Frame indices past the sheet's right edge ask for columns the sheet does not have.
  Picture source = Draw({"RG"});
  Picture field = Draw({"...."});
  // Only source column 1 exists, so one pixel is copied and the other three keep their colour
  // instead of turning black.
  BitBlt(field.GetSurface(), 0, 0, 4, 1, source.GetSurface(), 1, 0, SRCCOPY);
  ExpectPicture(field, {"G..."});
  BitBlt(field.GetSurface(), 0, 0, 4, 1, source.GetSurface(), 99, 0, SRCAND);
  BitBlt(field.GetSurface(), 0, 0, 4, 1, source.GetSurface(), -5, 0, SRCPAINT);
  ExpectPicture(field, {"G..."});
}

TEST(BitBlt, ExtremeCoordinatesAreCutOffWithoutOverflow) {
  Picture source = Draw({"RG"});
  Picture field = Draw({".."});
  // Adding position and size here would exceed 32 bits.
  BitBlt(field.GetSurface(), INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, source.GetSurface(),
         INT32_MIN, INT32_MAX, SRCCOPY);
  BitBlt(field.GetSurface(), 0, 0, -3, -3, source.GetSurface(), 0, 0, SRCCOPY);
  ExpectPicture(field, {".."});
}

TEST(BitBlt, UnknownRasterOperationDrawsNothing) {
  Picture source = Draw({"R"});
  Picture field = Draw({"."});
  EXPECT_EQ(BitBlt(field.GetSurface(), 0, 0, 1, 1, source.GetSurface(), 0, 0, 0x42), 0);
  ExpectPicture(field, {"."});
}

}  // namespace
