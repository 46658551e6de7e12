#include "platform/Picture.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/Fault.h"

Picture::Picture(int32_t width, int32_t height, uint32_t backColor)
    : width_(width), height_(height), backColor_(backColor) {
  if (width < 0 || height < 0) throw Fault("a picture cannot have a negative size");
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), backColor);
}

void Picture::Cls() {
  std::fill(pixels_.begin(), pixels_.end(), backColor_);
  repaintMarked_ = true;
}

bool Picture::TakeRepaintMark() {
  return std::exchange(repaintMarked_, false);
}

size_t Picture::Index(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw Fault("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside a " +
                std::to_string(width_) + " x " + std::to_string(height_) + " picture");
  }
  return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
}
