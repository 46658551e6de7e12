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

// The marks the timeline draws, each in the column of its pass: on each of its rows (the turns
// above the line, the falls and landings below it) the first mark, then the first that lies
// three columns or more further on (at scale 1), and so on; the marks between are merged into
// the one before them. So marks stay apart however dense, and their number follows the
// window's width and not the run's length.
std::vector<TimelineMark> MarksShown(const TimelineMarks& marks, const TimelineScale& across);

// Draws the timeline on its rows of the layer at the scale: a thin line for the passes to
// come, a thicker one for the passes the run has reached with a tick at the furthest, the
// turns above the line, the falls and landings below it, in the colours of the forecast's
// marks, the enemy out of sight and the fault across it, and the pass shown over all; when
// numbered, below the line in digits the numbers of its first and last passes and of the pass
// pointed at.
void PaintTimeline(Layer& layer, const TimelineView& view, int32_t scale,
                   const TextPainter& digits);
