#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture drawn over the window, for what the window tells the user beside the game: it is
// never part of the playfield's picture. Pixels are 0xAARRGGBB with straight (not
// premultiplied) alpha, row by row, top row first; alpha 0 shows the window through.
struct Layer {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int32_t x, int32_t y) const { return Pixels[Index(x, y)]; }
  uint32_t& At(int32_t x, int32_t y) { return Pixels[Index(x, y)]; }
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x);
  }
};

// A layer of the given size, wholly transparent.
Layer MakeLayer(int32_t width, int32_t height);

// The alpha of an 0xAARRGGBB colour.
constexpr uint32_t AlphaOf(uint32_t argb) {
  return argb >> 24;
}

// One 0x00RRGGBB pixel seen through an 0xAARRGGBB one in front of it: each channel becomes
// (front * alpha + back * (255 - alpha) + 127) / 255. This is how the window shows a layer.
constexpr uint32_t BlendOverOpaque(uint32_t front, uint32_t back) {
  const uint32_t alpha = AlphaOf(front);
  // Red and blue side by side in 16 bits each, then green: no sum exceeds 255 * 255. The
  // division by 255, rounded, is (t + (t >> 8)) >> 8 with t = x + 128, exact in that range.
  const auto blend = [alpha](uint32_t f, uint32_t b, uint32_t mask) {
    const uint32_t t = f * alpha + b * (255 - alpha) + (0x00800080 & (mask | mask << 8));
    return ((t + ((t >> 8) & mask)) >> 8) & mask;
  };
  return blend(front & 0xFF00FF, back & 0xFF00FF, 0xFF00FF) |
         blend((front >> 8) & 0xFF, (back >> 8) & 0xFF, 0xFF) << 8;
}

// One 0xAARRGGBB pixel drawn over another, both with straight alpha (Porter-Duff "over").
// An opaque front replaces the back; a transparent one leaves it as it was.
uint32_t BlendOver(uint32_t front, uint32_t back);
