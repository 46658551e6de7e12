#include "platform/Picture.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "base/Fault.h"

Picture::Picture(int32_t width, int32_t height, uint32_t backColor)
    : width_(width), height_(height), backColor_(backColor) {
  if (width < 0 || height < 0) throw Fault("a picture cannot have a negative size");
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), backColor);
}

namespace {

// Sets count pixels from first to color at the speed of memset: wmemset is the C library's
// memset of 32-bit values (wchar_t is 32 bits here), where a plain loop stores half as fast.
void FillPixels(uint32_t* first, size_t count, uint32_t color) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(color), count);
}

}  // namespace

void Picture::Cls() {
  Cls(Rect{0, 0, width_, height_});
}

void Picture::Cls(const Rect& area) {
  const int64_t left = std::max<int64_t>(0, area.X);
  const int64_t top = std::max<int64_t>(0, area.Y);
  const int64_t right = std::min<int64_t>(width_, int64_t{area.X} + area.Width);
  const int64_t bottom = std::min<int64_t>(height_, int64_t{area.Y} + area.Height);
  if (left >= right || top >= bottom) return;
  const auto width = static_cast<size_t>(width_);
  const auto length = static_cast<size_t>(right - left);
  uint32_t* first = pixels_.data() + static_cast<size_t>(top) * width + static_cast<size_t>(left);
  // Whole rows lie one after the other: one fill does them all.
  if (length == width) {
    FillPixels(first, length * static_cast<size_t>(bottom - top), backColor_);
    return;
  }
  for (int64_t y = top; y < bottom; ++y, first += width) FillPixels(first, length, backColor_);
}

size_t Picture::Index(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw Fault("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside a " +
                std::to_string(width_) + " x " + std::to_string(height_) + " picture");
  }
  return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
}
