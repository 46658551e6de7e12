#include "app/window/TimelineScale.h"

#include <algorithm>

TimelineScale::TimelineScale(int32_t scale, int64_t last, bool numbered)
    : left_(WindowX(0, scale)),
      columns_(kPlayfieldSide * scale),
      top_(kTimelineTop * scale),
      height_(kTimelineLineHeight * scale),
      numbersHeight_(numbered ? kPassNumbersHeight * scale : 0),
      last_(std::max<int64_t>(last, 1)) {}

bool TimelineScale::OnRows(int32_t windowY) const {
  return windowY >= top_ && windowY < top_ + height_ + numbersHeight_;
}

int64_t TimelineScale::PassAt(int32_t windowX) const {
  const int64_t column = std::clamp(windowX - left_, 0, columns_ - 1);
  // Rounded to the nearest pass: the column of the pass found is the column pointed at.
  const int64_t span = last_ - 1, steps = columns_ - 1;
  return 1 + (2 * column * span + steps) / (2 * steps);
}

int32_t TimelineScale::XOf(int64_t pass) const {
  const int64_t span = last_ - 1, steps = columns_ - 1;
  if (span == 0) return left_;
  const int64_t at = std::clamp<int64_t>(pass, 1, last_) - 1;
  return left_ + static_cast<int32_t>((2 * at * steps + span) / (2 * span));
}

int64_t TimelineScale::FirstPassFrom(int32_t windowX) const {
  const int64_t column = windowX - left_;
  if (column <= 0) return 1;
  if (column >= columns_) return last_ + 1;
  // The least pass p with XOf(p) >= column: 2 (p - 1) steps + span >= 2 column span.
  const int64_t span = last_ - 1, steps = columns_ - 1;
  if (span == 0) return last_ + 1;
  const int64_t need = (2 * column - 1) * span;
  return 1 + (need + 2 * steps - 1) / (2 * steps);
}
