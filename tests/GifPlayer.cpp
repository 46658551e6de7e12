#include "tests/GifPlayer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint32_t ColorOf(const ColorMapObject& map, int index) {
  const GifColorType& c = map.Colors[index];
  return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
}

// True for an application extension that asks to loop forever: NETSCAPE2.0, then sub-block 1
// with a loop count of 0.
bool LoopsForever(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
        std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0) {
      const ExtensionBlock& next = blocks[i + 1];
      return next.Function == CONTINUE_EXT_FUNC_CODE && next.ByteCount == 3 && next.Bytes[0] == 1 &&
             next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  return false;
}

// Draws one frame onto the canvas the way a viewer does; the frame's disposal applies after it
// has been shown.
void Draw(const GifFileType& gif, const SavedImage& image, const GraphicsControlBlock& control,
          std::vector<uint32_t>& canvas) {
  const GifImageDesc& desc = image.ImageDesc;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.SColorMap;
  ASSERT_NE(map, nullptr);
  ASSERT_FALSE(desc.Interlace);
  ASSERT_LE(desc.Left + desc.Width, gif.SWidth);
  ASSERT_LE(desc.Top + desc.Height, gif.SHeight);
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      const int index = image.RasterBits[y * desc.Width + x];
      if (index == control.TransparentColor) continue;
      ASSERT_LT(index, map->ColorCount);
      canvas[(desc.Top + y) * gif.SWidth + desc.Left + x] = ColorOf(*map, index);
    }
  }
}

void Dispose(const GifFileType& gif, const GifImageDesc& desc, const GraphicsControlBlock& control,
             const std::vector<uint32_t>& before, std::vector<uint32_t>& canvas) {
  if (control.DisposalMode != DISPOSE_BACKGROUND && control.DisposalMode != DISPOSE_PREVIOUS) {
    return;
  }
  for (int y = desc.Top; y < desc.Top + desc.Height; ++y) {
    for (int x = desc.Left; x < desc.Left + desc.Width; ++x) {
      const size_t at = static_cast<size_t>(y) * gif.SWidth + x;
      canvas[at] = control.DisposalMode == DISPOSE_PREVIOUS
                       ? before[at]
                       : ColorOf(*gif.SColorMap, gif.SBackGroundColor);
    }
  }
}

}  // namespace

Played Play(const std::filesystem::path& path) {
  Played played;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
    return played;
  }
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  played.Width = gif->SWidth;
  played.Height = gif->SHeight;
  played.LoopsForever = LoopsForever(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  std::vector<uint32_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight, kUnpainted);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    played.LoopsForever =
        played.LoopsForever || LoopsForever(image.ExtensionBlocks, image.ExtensionBlockCount);
    played.LocalTables += image.ImageDesc.ColorMap ? 1 : 0;
    played.Rectangles.push_back(image.ImageDesc);
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, i, &control);
    const std::vector<uint32_t> before = canvas;
    Draw(*gif, image, control, canvas);
    played.Frames.push_back(Shown{canvas, control.DelayTime});
    Dispose(*gif, image.ImageDesc, control, before, canvas);
  }
  DGifCloseFile(gif, &error);
  return played;
}

std::vector<Shown> Merged(const std::vector<Shown>& frames) {
  std::vector<Shown> merged;
  for (const Shown& frame : frames) {
    if (!merged.empty() && merged.back().Pixels == frame.Pixels) {
      merged.back().Delay += frame.Delay;
    } else {
      merged.push_back(frame);
    }
  }
  return merged;
}
