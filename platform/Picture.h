#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A drawing surface: a view of a picture's pixels, 0x00RRGGBB, row by row, top row first.
struct Surface {
  uint32_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
};

// A rectangle of pixels: its top-left corner and its size.
struct Rect {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// A picture of the window with a persistent image of its own. Every drawing operation writes
// into that image; the window shows the image as it is at each repaint, whoever drew it.
class Picture {
 public:
  // A picture of the given size, filled with its background colour.
  Picture(int32_t width, int32_t height, uint32_t backColor);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t BackColor() const { return backColor_; }

  // The handle through which the persistent image is read and written.
  Surface GetSurface() { return Surface{pixels_.data(), width_, height_}; }

  // The pixel at (x, y); (0, 0) is the top-left pixel.
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int32_t x, int32_t y, uint32_t color) { pixels_[Index(x, y)] = color; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  // Fills the whole image with the background colour.
  void Cls();

  // Fills the part of area that lies in the image with the background colour, as Cls does
  // there.
  void Cls(const Rect& area);

 private:
  size_t Index(int32_t x, int32_t y) const;

  int32_t width_;
  int32_t height_;
  uint32_t backColor_;
  std::vector<uint32_t> pixels_;
};
