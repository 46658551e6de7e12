#pragma once

#include <cstdint>

#include "platform/WindowGeometry.h"

// The rows of the strip below the playfield that the timeline takes, at scale 1: the line with
// its marks on the plain window's last rows, below the status line; in a window with the row of
// pass numbers (WindowGeometry.h) that row below it, in the small text of the overlay. A press
// on either goes to a pass, so that the timeline is easy to aim at.
inline constexpr int32_t kTimelineLineHeight = 9;
inline constexpr int32_t kTimelineTop = kPlainInsideHeight - kTimelineLineHeight;
inline constexpr int32_t kTimelineNumbersTop = kTimelineTop + kTimelineLineHeight;

// Where the passes of the timeline lie across the window at a scale, under the playfield from
// its left edge to its right: pass 1 in the first column of window pixels, pass `last` in the
// last, the passes between spread evenly, each column showing the passes nearest it.
class TimelineScale {
 public:
  // With numbered, the row of pass numbers lies below the line.
  TimelineScale(int32_t scale, int64_t last, bool numbered = false);

  // Whether the window pixel lies on the timeline's rows, the line's or the numbers' below it
  // (across, anywhere in the window).
  bool OnRows(int32_t windowY) const;

  // The pass a window pixel across points at, the ends for a pixel beyond them.
  int64_t PassAt(int32_t windowX) const;

  // The column of window pixels that shows the pass.
  int32_t XOf(int64_t pass) const;

  // The first pass that a column, or one right of it, shows; last + 1 right of the timeline.
  int64_t FirstPassFrom(int32_t windowX) const;

  int32_t Left() const { return left_; }
  int32_t Right() const { return left_ + columns_ - 1; }
  int32_t Top() const { return top_; }
  int32_t Height() const { return height_; }  // of the line and its marks
  bool Numbered() const { return numbersHeight_ > 0; }
  int32_t NumbersTop() const { return top_ + height_; }
  int64_t Last() const { return last_; }

 private:
  int32_t left_;
  int32_t columns_;
  int32_t top_;
  int32_t height_;
  int32_t numbersHeight_;  // 0 without the row of numbers
  int64_t last_;
};
