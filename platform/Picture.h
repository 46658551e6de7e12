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
// into that image; the window shows it when it repaints the picture.
class Picture {
 public:
  // A picture of the given size, filled with its background colour.
  Picture(int32_t width, int32_t height, uint32_t backColor);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t BackColor() const { return backColor_; }

  // The handle through which the persistent image is read and written.
  Surface GetSurface() { return GetSurface(Rect{0, 0, width_, height_}); }

  // The same handle, for drawing that changes no pixel outside changes.
  Surface GetSurface(const Rect& changes) {
    Changed(changes);
    return Surface{pixels_.data(), width_, height_};
  }

  // The pixel at (x, y); (0, 0) is the top-left pixel.
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int32_t x, int32_t y, uint32_t color) {
    pixels_[Index(x, y)] = color;
    Changed(Rect{x, y, 1, 1});
  }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  // Fills the whole image with the background colour and marks the picture for repainting.
  void Cls();

  // Fills the part of area that lies in the image with the background colour, as Cls does
  // there, and marks the picture for repainting.
  void Cls(const Rect& area);

  // Changes whenever the image may have changed: with every clear, every pixel set and every
  // surface handed out. Equal versions mean the same pixels.
  uint64_t Version() const { return version_; }

  // True once after each Cls: the window takes the mark when it repaints.
  bool TakeRepaintMark();

  // The smallest rectangle that holds every pixel which may have changed since the last call
  // (or since the picture was made), cut to the picture; empty when nothing changed. A window
  // that showed the image then needs to copy only this part to show it now.
  Rect TakeChangedArea();

 private:
  size_t Index(int32_t x, int32_t y) const;

  // Notes that pixels inside area may have changed.
  void Changed(const Rect& area);

  int32_t width_;
  int32_t height_;
  uint32_t backColor_;
  std::vector<uint32_t> pixels_;
  bool repaintMarked_ = false;
  uint64_t version_ = 0;
  // What may have changed since the last TakeChangedArea, as edges; empty when left >= right.
  int32_t changedLeft_ = 0;
  int32_t changedTop_ = 0;
  int32_t changedRight_ = 0;
  int32_t changedBottom_ = 0;
};
