#pragma once

#include <cstdint>
#include <vector>

#include "app/forecast/TimelineMarks.h"
#include "app/window/TimelineScale.h"
#include "platform/Layer.h"
#include "platform/TextPainter.h"

// What the timeline shows: its passes, 1 to Last, the pass shown (none before pass 1), the
// furthest pass the run has reached, and the marks of the run's events; nothing without marks.
// Numbered in a window with the row of pass numbers below the line; Pointed is the pass under
// the pointer while it is over the timeline (0: none).
struct TimelineView {
  int64_t Last = 0;
  int64_t Shown = 0;
  int64_t Furthest = 0;
  const TimelineMarks* Marks = nullptr;
  bool Numbered = false;
  int64_t Pointed = 0;
};

// The marks the timeline draws, each in its pass's column; on each row a mark closer than three
// columns (at scale 1) to the one before merges into it, so marks stay apart and their number
// follows the window's width, not the run's length.
std::vector<TimelineMark> MarksShown(const TimelineMarks& marks, const TimelineScale& across);

// Draws the timeline on its rows of the layer at the scale: the passes reached thicker than
// those to come, the marks in the forecast's colours (turns above, falls and landings below),
// the pass shown over all, and when numbered the first, last and pointed-at pass numbers.
void PaintTimeline(Layer& layer, const TimelineView& view, int32_t scale,
                   const TextPainter& digits);
