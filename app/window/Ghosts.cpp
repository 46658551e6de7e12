#include "app/window/Ghosts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace {

// Where a ghost stands.
struct Place {
  int32_t X;
  int32_t Y;
  bool operator==(const Place&) const = default;
};

struct PlaceHash {
  size_t operator()(const Place& place) const {
    const uint64_t both =
        uint64_t{static_cast<uint32_t>(place.X)} << 32 | static_cast<uint32_t>(place.Y);
    return std::hash<uint64_t>{}(both * 0x9E3779B97F4A7C15ULL);
  }
};

}  // namespace

std::vector<EnemyBox> GhostsOf(const LiveState& state) {
  std::vector<EnemyBox> ghosts;
  if (state.GhostSpacing <= 0) return ghosts;
  // Each place once, in the frame it was first shown in: a round that comes back over the same
  // cells in other frames would pile its ghosts into a smear that hides the cells.
  std::unordered_set<Place, PlaceHash> shown;
  const auto add = [&](const EnemyBox& box) {
    if (shown.insert(Place{box.X, box.Y}).second) ghosts.push_back(box);
  };
  for (const TrailPoint& point : state.Trail) {
    if (point.Pass % state.GhostSpacing == 0 && point.Pass <= state.Pass) {
      add(EnemyBox{point.Pass, point.X, point.Y, point.Column});
    }
  }
  if (state.Forecast) {
    // A run that repeats a round for ever has its ghosts ahead drawn for one round: more would
    // lie between those of the round before, blurring them into a smear.
    int64_t last = std::numeric_limits<int64_t>::max();
    const std::deque<ForecastPath::Waypoint>& round = state.Forecast->Round;
    if (round.size() >= 2) {
      last = std::max(state.Pass, round.front().Pass) + round.back().Pass - round.front().Pass;
    }
    // The ghosts ahead come in pass order: those past the round are all at the end.
    for (const EnemyBox& box : state.Forecast->Ghosts) {
      if (box.Pass > last) break;
      if (box.Pass > state.Pass) add(box);
    }
  }
  return ghosts;
}

std::optional<EnemyBox> StartShown(const LiveState& state) {
  if (state.HasPass || state.Fault) return std::nullopt;
  if (!state.OverlayShown && !state.GhostsShown && state.EditWords.empty()) return std::nullopt;
  return state.Start;
}
