#include "app/window/Ghosts.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

std::vector<EnemyBox> GhostsOf(const LiveState& state) {
  std::vector<EnemyBox> ghosts;
  if (state.GhostSpacing <= 0) return ghosts;
  // Each place once, in the frame it was first shown in: a round that comes back over the same
  // cells in other frames would pile its ghosts into a smear that hides the cells.
  std::set<std::pair<int32_t, int32_t>> shown;
  const auto add = [&](const EnemyBox& box) {
    if (shown.insert({box.X, box.Y}).second) ghosts.push_back(box);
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
    for (const EnemyBox& box : state.Forecast->Ghosts) {
      if (box.Pass > state.Pass && box.Pass <= last) add(box);
    }
  }
  return ghosts;
}

std::optional<EnemyBox> StartShown(const LiveState& state) {
  if (state.HasPass || state.Fault) return std::nullopt;
  if (!state.OverlayShown && !state.GhostsShown && state.EditWords.empty()) return std::nullopt;
  return state.Start;
}
