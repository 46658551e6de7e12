#pragma once

#include <cstdint>

// The window's layout at scale 1: its inside, which a layer covers at the window's scale, and
// the playfield picture, 320 x 320, with its top-left pixel at (4, 4) of the inside. Below the
// playfield lies a strip of the window's own background where the status line and the timeline
// go: 49 pixels high in the plain window, as in the game's own window, and a row taller in a
// window that shows the status line from the start, for the timeline's pass numbers.
inline constexpr int32_t kWindowInsideWidth = 326;
inline constexpr int32_t kPlainInsideHeight = 373;
inline constexpr int32_t kPassNumbersHeight = 11;
inline constexpr int32_t kPlayfieldSide = 320;
inline constexpr int32_t kPlayfieldLeft = 4;
inline constexpr int32_t kPlayfieldTop = 4;
inline constexpr int32_t kStripTop = kPlayfieldTop + kPlayfieldSide;

// A window with a panel is wider by the panel, which stands to the right of the inside, as high
// as the inside.
inline constexpr int32_t kPanelWidth = 320;

// What a window holds beside the plain window's inside, as its options ask: the panel to the
// right, the row of pass numbers at the foot of the strip.
struct WindowLayout {
  bool Panel = false;
  bool PassNumbers = false;
};

// The inside's height, and the whole window's width, at scale 1: the one home of the window's
// size, which its options choose.
constexpr int32_t InsideHeight(const WindowLayout& layout) {
  return kPlainInsideHeight + (layout.PassNumbers ? kPassNumbersHeight : 0);
}
constexpr int32_t LayoutWidth(const WindowLayout& layout) {
  return kWindowInsideWidth + (layout.Panel ? kPanelWidth : 0);
}

// The window's scale, window pixels per playfield pixel: a whole number in this range.
inline constexpr int32_t kSmallestScale = 1;
inline constexpr int32_t kLargestScale = 8;

namespace window_geometry_detail {

// Division rounding down, also for a negative window pixel (left of or above the window).
constexpr int32_t FloorDivide(int32_t pixel, int32_t scale) {
  const int64_t quotient = int64_t{pixel} / scale;
  return static_cast<int32_t>(quotient * scale > pixel ? quotient - 1 : quotient);
}

}  // namespace window_geometry_detail

// The window pixel across (WindowX) or down (WindowY) where a playfield pixel's square begins at
// the scale: its left or top edge.
constexpr int32_t WindowX(int32_t playfieldX, int32_t scale) {
  return (kPlayfieldLeft + playfieldX) * scale;
}
constexpr int32_t WindowY(int32_t playfieldY, int32_t scale) {
  return (kPlayfieldTop + playfieldY) * scale;
}

// The playfield pixel across (PlayfieldX) or down (PlayfieldY) that a window pixel shows at the
// scale. Pixels beside the playfield, in the strip or off the window give one off the playfield.
constexpr int32_t PlayfieldX(int32_t windowX, int32_t scale) {
  return window_geometry_detail::FloorDivide(windowX, scale) - kPlayfieldLeft;
}
constexpr int32_t PlayfieldY(int32_t windowY, int32_t scale) {
  return window_geometry_detail::FloorDivide(windowY, scale) - kPlayfieldTop;
}

// Whether the playfield pixel (x, y) lies on the playfield.
constexpr bool OnPlayfield(int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < kPlayfieldSide && y < kPlayfieldSide;
}
