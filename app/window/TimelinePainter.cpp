#include "app/window/TimelinePainter.h"

#include <algorithm>
#include <optional>

#include "app/window/MarkColours.h"
#include "platform/LayerDrawing.h"

namespace {

using Kind = TimelineMark::Kind;

// Colours, 0xAARRGGBB: the marks in the colours the forecast draws them in on the playfield.
constexpr uint32_t kAhead = 0xFF585858;
constexpr uint32_t kReached = 0xFF4868A8;
constexpr uint32_t kFurthest = 0xFFB8CCFF;
constexpr uint32_t kTurnMark = kTurnColour;
constexpr uint32_t kFallMark = kFallColour;
constexpr uint32_t kLandMark = kLandingColour;
constexpr uint32_t kEdgeMark = kOutOfSightColour;
constexpr uint32_t kFaultMark = kStopColour;
constexpr uint32_t kShown = 0xFFFFD000;

// Where a mark of each kind goes, in rows of the timeline at scale 1 (of its 9).
struct MarkPlace {
  Kind What;
  int32_t Top;
  int32_t Rows;
  uint32_t Colour;
};
constexpr MarkPlace kPlaces[] = {
    {Kind::Turn, 0, 3, kTurnMark},   {Kind::Fall, 6, 3, kFallMark},
    {Kind::Land, 6, 3, kLandMark},   {Kind::OutOfSight, 0, 9, kEdgeMark},
    {Kind::Fault, 0, 9, kFaultMark},
};

}  // namespace

std::vector<TimelineMark> MarksShown(const TimelineMarks& marks, const TimelineScale& across) {
  std::vector<TimelineMark> shown;
  for (const MarkPlace& place : kPlaces) {
    int64_t from = 1;
    for (std::optional<int64_t> pass;
         (pass = marks.Next(place.What, from)) && *pass <= across.Last();) {
      shown.push_back(TimelineMark{*pass, place.What});
      from = std::max(*pass + 1, across.FirstPassFrom(across.XOf(*pass) + 1));
    }
  }
  return shown;
}

void PaintTimeline(Layer& layer, const TimelineView& view, int32_t scale) {
  if (!view.Marks) return;
  const TimelineScale across(scale, view.Last);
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
}
