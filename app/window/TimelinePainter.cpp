#include "app/window/TimelinePainter.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/window/MarkColours.h"
#include "platform/LayerDrawing.h"

namespace {

using Kind = TimelineMark::Kind;

// Colours, 0xAARRGGBB: the marks in the colours the forecast draws them in on the playfield.
constexpr uint32_t kAhead = kTimelineAheadColour;
constexpr uint32_t kReached = kTimelineReachedColour;
constexpr uint32_t kFurthest = kTimelineFurthestColour;
constexpr uint32_t kTurnMark = kTurnColour;
constexpr uint32_t kFallMark = kFallColour;
constexpr uint32_t kLandMark = kLandingColour;
constexpr uint32_t kEdgeMark = kOutOfSightColour;
constexpr uint32_t kFaultMark = kStopColour;
constexpr uint32_t kShown = kTimelineShownColour;
constexpr uint32_t kEndNumber = kTimelineEndNumberColour;
constexpr uint32_t kPointedNumber = kTimelinePointedNumberColour;

// A mark and the next one of its rows are this many columns apart at least, at scale 1: two
// columns of the line between them, so that marks never run together into a bar.
constexpr int32_t kMarksApart = 3;

// Where a mark of each kind goes, in rows of the timeline at scale 1 (of its 9).
struct MarkPlace {
  Kind What;
  int32_t Top;
  int32_t Rows;
  uint32_t Colour;
};
// The order here is also the paint order: Fall and Land share rows 6 to 8, so where both meet in a
// column Land covers Fall.
constexpr MarkPlace kPlaces[] = {
    {Kind::Turn, 0, 3, kTurnMark},   {Kind::Fall, 6, 3, kFallMark},
    {Kind::Land, 6, 3, kLandMark},   {Kind::OutOfSight, 0, 9, kEdgeMark},
    {Kind::Fault, 0, 9, kFaultMark},
};

// The kinds that share rows of the timeline: the falls and the landings below the line.
struct SharedRows {
  Kind First;
  std::optional<Kind> Second;
};
constexpr SharedRows kRows[] = {
    {Kind::Turn, std::nullopt},
    {Kind::Fall, Kind::Land},
    {Kind::OutOfSight, std::nullopt},
    {Kind::Fault, std::nullopt},
};

// The pass numbers below the line: pass 1 at its left end, its last pass at its right end, and
// the pass under the pointer below the pointer, the ends giving way where it would cover them.
void PaintNumbers(Layer& layer, const TimelineView& view, const TimelineScale& across,
                  const TextPainter& digits) {
  const int32_t y = across.NumbersTop();
  const std::string first = "1", last = std::to_string(across.Last());
  const int32_t firstRight = across.Left() + digits.Width(first);
  const int32_t lastLeft = across.Right() + 1 - digits.Width(last);
  // One digit's width between a number at an end and the pass pointed at.
  const int32_t gap = digits.Width("0");
  bool firstShown = true, lastShown = across.Last() > 1 && lastLeft >= firstRight + gap;
  if (view.Pointed >= 1) {
    const std::string pointed = std::to_string(std::min(view.Pointed, across.Last()));
    const int32_t width = digits.Width(pointed);
    const int32_t left =
        std::clamp(across.XOf(view.Pointed) - width / 2, across.Left(), across.Right() + 1 - width);
    digits.Draw(layer, left, y, pointed, kPointedNumber);
    firstShown = firstRight + gap <= left;
    lastShown = lastShown && left + width + gap <= lastLeft;
  }
  if (firstShown) digits.Draw(layer, across.Left(), y, first, kEndNumber);
  if (lastShown) digits.Draw(layer, lastLeft, y, last, kEndNumber);
}

}  // namespace

std::vector<TimelineMark> MarksShown(const TimelineMarks& marks, const TimelineScale& across) {
  const int32_t apart = kMarksApart * across.Height() / kTimelineLineHeight;
  std::vector<TimelineMark> shown;
  for (const SharedRows& rows : kRows) {
    int64_t from = 1;
    while (true) {
      // The next mark on these rows: of either kind, the one of the earlier pass.
      std::optional<int64_t> pass = marks.Next(rows.First, from);
      Kind what = rows.First;
      if (rows.Second) {
        const std::optional<int64_t> other = marks.Next(*rows.Second, from);
        if (other && (!pass || *other < *pass)) {
          pass = other;
          what = *rows.Second;
        }
      }
      if (!pass || *pass > across.Last()) break;
      shown.push_back(TimelineMark{*pass, what});
      // The marks of the next columns are merged into this one.
      from = std::max(*pass + 1, across.FirstPassFrom(across.XOf(*pass) + apart));
    }
  }
  return shown;
}

void PaintTimeline(Layer& layer, const TimelineView& view, int32_t scale,
                   const TextPainter& digits) {
  if (!view.Marks) return;
  const TimelineScale across(scale, view.Last, view.Numbered);
  const int32_t s = scale, top = across.Top();
  const int32_t width = across.Right() - across.Left() + 1;
  FillRect(layer, across.Left(), top + 4 * s, width, s, kAhead);
  if (view.Furthest >= 1) {
    const int32_t furthest = across.XOf(view.Furthest);
    FillRect(layer, across.Left(), top + 3 * s, furthest - across.Left() + 1, 3 * s, kReached);
    FillRect(layer, furthest, top + s, s, 7 * s, kFurthest);
  }
  for (const TimelineMark& mark : MarksShown(*view.Marks, across)) {
    for (const MarkPlace& place : kPlaces) {
      if (place.What != mark.What) continue;
      FillRect(layer, across.XOf(mark.Pass), top + place.Top * s, s, place.Rows * s, place.Colour);
    }
  }
  if (view.Shown >= 1) {
    FillRect(layer, across.XOf(view.Shown) - s, top, 3 * s, across.Height(), kShown);
  }
  if (across.Numbered()) PaintNumbers(layer, view, across, digits);
}
