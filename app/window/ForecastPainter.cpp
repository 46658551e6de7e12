#include "app/window/ForecastPainter.h"

#include <array>
#include <optional>
#include <set>

#include "app/window/MarkColours.h"
#include "platform/LayerDrawing.h"
#include "platform/WindowGeometry.h"

namespace {

using Waypoint = ForecastPath::Waypoint;

// Colours, 0xAARRGGBB; the path is opaque, so a path run many times over looks the same.
constexpr uint32_t kPath = kPathColour;
constexpr uint32_t kRound = kRoundColour;
constexpr uint32_t kTurnMark = kTurnColour;
constexpr uint32_t kFallMark = kFallColour;
constexpr uint32_t kLandMark = kLandingColour;
constexpr uint32_t kStopCross = kStopColour;
constexpr uint32_t kEdgeMark = kOutOfSightColour;

using Segment = std::array<int32_t, 4>;

// The part of the segment inside the playfield (Liang and Barsky), so that a path far out of
// sight costs nothing to draw; none when it misses the playfield.
std::optional<Segment> Clipped(const Waypoint& from, const Waypoint& to) {
  const double dx = to.X - from.X, dy = to.Y - from.Y;
  double t0 = 0, t1 = 1;
  const auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
    return true;
  };
  const double last = kPlayfieldSide - 1;
  if (!edge(-dx, from.X) || !edge(dx, last - from.X) || !edge(-dy, from.Y) ||
      !edge(dy, last - from.Y)) {
    return std::nullopt;
  }
  const auto at = [](double a, double d, double t) {
    return static_cast<int32_t>(a + d * t + 0.5);
  };
  return Segment{at(from.X, dx, t0), at(from.Y, dy, t0), at(from.X, dx, t1), at(from.Y, dy, t1)};
}

class Painter {
 public:
  Painter(Layer& layer, int32_t scale) : layer_(layer), scale_(scale) {}

  int32_t AtX(int32_t playfieldX) const { return WindowX(playfieldX, scale_); }
  int32_t AtY(int32_t playfieldY) const { return WindowY(playfieldY, scale_); }
  int32_t Size(int32_t pixels) const { return pixels * scale_; }

  void Path(const std::deque<Waypoint>& path, uint32_t colour) {
    // A pacing enemy runs the same lines again and again: each is drawn once.
    std::set<Segment> drawn;
    for (size_t i = 1; i < path.size(); ++i) {
      const std::optional<Segment> part = Clipped(path[i - 1], path[i]);
      if (part && drawn.insert(*part).second) {
        Line(layer_, AtX((*part)[0]), AtY((*part)[1]), AtX((*part)[2]), AtY((*part)[3]), colour);
      }
    }
  }

  void Mark(const Waypoint& point) {
    if (!OnPlayfield(point.X, point.Y)) return;
    const int32_t x = AtX(point.X), y = AtY(point.Y), r = Size(4);
    switch (point.What) {
      case Waypoint::Kind::Turns:
        RectOutline(layer_, x - r, y - r, 2 * r + 1, 2 * r + 1, Size(1), kTurnMark);
        break;
      case Waypoint::Kind::StartsToFall:
        for (int32_t shift = 0; shift < Size(2); ++shift) {
          Line(layer_, x - r + shift, y - r, x + shift, y + r, kFallMark);
          Line(layer_, x + r + shift, y - r, x + shift, y + r, kFallMark);
        }
        break;
      case Waypoint::Kind::Lands:
        FillRect(layer_, x - r, y + Size(2), 2 * r + 1, Size(3), kLandMark);
        break;
      case Waypoint::Kind::Passes:
        break;
    }
  }

  void Cross(const Waypoint& point) {
    const int32_t x = AtX(point.X), y = AtY(point.Y), r = Size(5);
    for (int32_t shift = 0; shift < Size(2); ++shift) {
      Line(layer_, x - r + shift, y - r, x + r + shift, y + r, kStopCross);
      Line(layer_, x - r + shift, y + r, x + r + shift, y - r, kStopCross);
    }
  }

  void Edge(const Waypoint& point) {
    const int32_t r = Size(3);
    FillRect(layer_, AtX(point.X) - r, AtY(point.Y) - r, 2 * r + 1, 2 * r + 1, kEdgeMark);
  }

 private:
  Layer& layer_;
  int32_t scale_;
};

}  // namespace

void PaintForecast(Layer& layer, const ForecastPath& ahead, int32_t scale) {
  Painter painter(layer, scale);
  // The round first: the passes just ahead are drawn over it.
  painter.Path(ahead.Round, kRound);
  painter.Path(ahead.Path, kPath);
  std::set<std::array<int32_t, 3>> marked;
  for (const Waypoint& point : ahead.Path) {
    if (marked.insert({point.X, point.Y, static_cast<int32_t>(point.What)}).second) {
      painter.Mark(point);
    }
  }
  if (ahead.OutOfSight) painter.Edge(*ahead.OutOfSight);
  if (ahead.Stop) painter.Cross(*ahead.Stop);
}
