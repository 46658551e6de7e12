#include "platform/LayerDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void Clear(Layer& layer) {
  if (!layer.Pixels.empty()) {
    std::memset(layer.Pixels.data(), 0, layer.Pixels.size() * sizeof(uint32_t));
  }
}

void ClearRows(Layer& layer, int32_t top, int32_t bottom) {
  top = std::clamp(top, 0, layer.Height);
  bottom = std::clamp(bottom, top, layer.Height);
  std::memset(
      layer.Pixels.data() + layer.Index(0, top), 0,
      static_cast<size_t>(bottom - top) * static_cast<size_t>(layer.Width) * sizeof(uint32_t));
}

void BlendPixel(Layer& layer, int32_t x, int32_t y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= layer.Width || y >= layer.Height) return;
  uint32_t& pixel = layer.At(x, y);
  pixel = BlendOver(argb, pixel);
}

void FillRect(Layer& layer, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
  // In 64 bits, so that a rectangle reaching far beyond the layer cannot overflow.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + std::max(width, 0), layer.Width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + std::max(height, 0), layer.Height);
  if (left >= right) return;
  for (int64_t row = top; row < bottom; ++row) {
    uint32_t* pixels = layer.Pixels.data() + layer.Index(0, static_cast<int32_t>(row));
    if (AlphaOf(argb) == 255) {  // an opaque colour covers whatever was there
      std::fill(pixels + left, pixels + right, argb);
      continue;
    }
    // Runs of one colour under the rectangle (clear layer, mostly) are blended once.
    uint32_t back = pixels[left];
    uint32_t blended = BlendOver(argb, back);
    for (int64_t column = left; column < right; ++column) {
      if (pixels[column] != back) {
        back = pixels[column];
        blended = BlendOver(argb, back);
      }
      pixels[column] = blended;
    }
  }
}

void Line(Layer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) {
  const int64_t dx = std::abs(int64_t{x1} - x0);
  const int64_t dy = -std::abs(int64_t{y1} - y0);
  const int32_t stepX = x0 < x1 ? 1 : -1;
  const int32_t stepY = y0 < y1 ? 1 : -1;
  int64_t error = dx + dy;
  for (;;) {
    BlendPixel(layer, x0, y0, argb);
    if (x0 == x1 && y0 == y1) return;
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

void RectOutline(Layer& layer, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t thickness, uint32_t argb) {
  if (width <= 0 || height <= 0 || thickness <= 0) return;
  if (2 * int64_t{thickness} >= width || 2 * int64_t{thickness} >= height) {
    FillRect(layer, x, y, width, height, argb);
    return;
  }
  // Four bands that do not overlap, so a half-transparent corner is not blended twice.
  FillRect(layer, x, y, width, thickness, argb);
  FillRect(layer, x, y + height - thickness, width, thickness, argb);
  FillRect(layer, x, y + thickness, thickness, height - 2 * thickness, argb);
  FillRect(layer, x + width - thickness, y + thickness, thickness, height - 2 * thickness, argb);
}
