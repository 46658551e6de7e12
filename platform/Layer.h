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
  // Where a row was written: its columns from Left up to (not including) Right, none when
  // Left is not less than Right.
  struct Columns {
    int32_t Left = 0;
    int32_t Right = 0;

    bool Any() const { return Left < Right; }
    // Widens these to hold the other columns as well.
    void Add(const Columns& other) {
      if (!other.Any()) return;
      *this = Any() ? Columns{std::min(Left, other.Left), std::max(Right, other.Right)} : other;
    }
  };

  // When not empty, the columns written in each row since whoever keeps the record last
  // cleared it. Every drawing into a layer (LayerDrawing.h, TextPainter) adds the pixels it
  // writes, so that a window shown the layer again looks for changes there alone.
  std::vector<Columns> Written;

  // Adds the columns from left up to (not including) right, in the rows from top up to (not
  // including) bottom, when there is a record; whole rows without columns.
  void Wrote(int64_t top, int64_t bottom, int64_t left, int64_t right) {
    if (Written.empty()) return;
    top = std::clamp<int64_t>(top, 0, Height);
    bottom = std::clamp<int64_t>(bottom, top, Height);
    left = std::clamp<int64_t>(left, 0, Width);
    right = std::clamp<int64_t>(right, left, Width);
    if (left == right) return;
    const Columns columns{static_cast<int32_t>(left), static_cast<int32_t>(right)};
    for (int64_t row = top; row < bottom; ++row) Written[static_cast<size_t>(row)].Add(columns);
  }
  void Wrote(int64_t top, int64_t bottom) { Wrote(top, bottom, 0, Width); }

  // Starts the record afresh: nothing written.
  void ForgetWritten() { std::fill(Written.begin(), Written.end(), Columns{}); }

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
