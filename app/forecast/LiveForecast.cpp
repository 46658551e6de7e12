#include "app/forecast/LiveForecast.h"

#include <algorithm>

#include "app/forecast/Duration.h"
#include "app/run/PassMessages.h"
#include "enemy/EnemyBox.h"
#include "enemy/Geometry.h"

namespace {

using Waypoint = ForecastPath::Waypoint;
using Clock = std::chrono::steady_clock;

// Passes between two looks at the clock: a few microseconds of work.
constexpr int64_t kSlice = 256;

// The middle of the enemy's box, where the path runs.
Waypoint At(int64_t pass, const Pose& pose, Waypoint::Kind what) {
  constexpr int32_t kHalfWidth = kBoxWidth / 2, kHalfHeight = kBoxHeight / 2;
  return Waypoint{pass, pose.X + kHalfWidth, pose.Y + kHalfHeight, what};
}

// Whether any column of the frame's box lies on the sprite sheet, which holds its frames side
// by side: the passes draw nothing of the part beyond it.
bool FrameOnSheet(int16_t column) {
  return column > -kBoxWidth && column < kSheetFrames * kBoxWidth;
}

// Whether any pixel of the enemy's box at (x, y) lies on the playfield.
bool BoxReachesPlayfield(int32_t x, int32_t y) {
  return x > -kBoxWidth && x < kPlayfieldSide && y > -kBoxHeight && y < kPlayfieldSide;
}

// The pose of the enemy as it stands, before its next pass.
Pose Standing(const clsEnemy& enemy) {
  const EnemyBox box = BoxOf(enemy);
  Pose pose;
  pose.X = box.X;
  pose.Y = box.Y;
  return pose;
}

// Hears the changes of step of one round.
class RoundChart final : public ForecastListener {
 public:
  std::deque<Waypoint> Path;

  void StepChanged(int64_t pass, const Pose& pose, const Coord& before,
                   const Coord& after) override {
    if (after.Y != before.Y) {
      Path.push_back(At(pass, pose,
                        after.Y > before.Y ? Waypoint::Kind::StartsToFall : Waypoint::Kind::Lands));
    }
    if (after.X != before.X) Path.push_back(At(pass, pose, Waypoint::Kind::Turns));
  }
};

// The round of a run that never stops, once, as the passes of a forecast chart it.
std::deque<Waypoint> RoundOf(const ExactForecast& exact) {
  if (!exact.Round()) return {};
  const ExactForecast::Cycle& round = *exact.Round();
  RoundChart chart;
  chart.Path.push_back(At(round.From, Standing(*exact.RoundStart()), Waypoint::Kind::Passes));
  Forecast forecast(*exact.RoundStart(), exact.Map(), round.From);
  forecast.Listen(&chart);
  forecast.RunTo(round.From + round.Period);
  chart.Path.push_back(
      At(forecast.LastPass(), forecast.LastPose().value_or(Pose{}), Waypoint::Kind::Passes));
  return chart.Path;
}

}  // namespace

void LiveForecast::StartFrom(const clsEnemy& enemy, const TileMap& map, int64_t after) {
  from_ = after;
  forecast_.emplace(enemy, map, after);
  forecast_->Listen(this, ghostSpacing_);
  exact_.emplace(enemy, map, after);
  state_ = ForecastPath{};
  state_.Round = RoundOf(*exact_);
  state_.Path.push_back(At(after, Standing(enemy), Waypoint::Kind::Passes));
  target_ = after + passes_;
  Chart();
}

void LiveForecast::StandsAt(const clsEnemy& enemy, const TileMap& map, int64_t after) {
  // The first walk out of sight is all a forecast marks: one before the pass would hide the next.
  const bool holds = forecast_ && after >= from_ && after <= forecast_->LastPass() &&
                     !(forecast_->OutOfSightPass() && *forecast_->OutOfSightPass() <= after);
  if (!holds) return StartFrom(enemy, map, after);
  Passed(after);
  // The path starts where the enemy stands, as one started there does, and so does the round,
  // which is quick to find: the passes up to the first repeat.
  state_.Path.front() = At(after, Standing(enemy), Waypoint::Kind::Passes);
  exact_.emplace(enemy, map, after);
  state_.Round = RoundOf(*exact_);
}

void LiveForecast::Forget() {
  forecast_.reset();
  exact_.reset();
  state_ = ForecastPath{};
}

void LiveForecast::Passed(int64_t pass) {
  if (!forecast_) return;
  target_ = pass + passes_;
  from_ = std::max(from_, pass);  // what lay before is gone
  // The first waypoint stays the one the enemy last went through; the line starts there.
  while (state_.Path.size() > 1 && state_.Path[1].Pass <= pass) state_.Path.pop_front();
  if (state_.OutOfSight && state_.OutOfSight->Pass <= pass) state_.OutOfSight.reset();
  while (!state_.Ghosts.empty() && state_.Ghosts.front().Pass <= pass) state_.Ghosts.pop_front();
}

bool LiveForecast::Work(std::chrono::microseconds budget) {
  if (!forecast_) return true;
  const Clock::time_point deadline = Clock::now() + budget;
  bool done = false;
  do {
    done = forecast_->RunTo(target_, kSlice);
  } while (!done && Clock::now() < deadline);
  Chart();
  return done;
}

void LiveForecast::StepChanged(int64_t pass, const Pose& pose, const Coord& before,
                               const Coord& after) {
  // The end of the path so far moves on: the change takes its place.
  if (state_.Path.size() > 1 && state_.Path.back().What == Waypoint::Kind::Passes) {
    state_.Path.pop_back();
  }
  // A landing in front of a wall turns the enemy in the same pass: two marks at one place.
  if (after.Y != before.Y) {
    const bool falls = after.Y > before.Y;
    state_.Path.push_back(
        At(pass, pose, falls ? Waypoint::Kind::StartsToFall : Waypoint::Kind::Lands));
  }
  if (after.X != before.X) state_.Path.push_back(At(pass, pose, Waypoint::Kind::Turns));
}

void LiveForecast::Posed(int64_t pass, const Pose& pose) {
  // A ghost that would draw nothing is not kept: a frame past the sprite sheet (a long
  // animation blinks out of sight in those), or a box wholly off the playfield. A forecast of a
  // million passes with a ghost at each would otherwise keep a million of them.
  if (!FrameOnSheet(pose.Column) || !BoxReachesPlayfield(pose.X, pose.Y)) return;
  state_.Ghosts.push_back(EnemyBox{pass, pose.X, pose.Y, pose.Column});
}

void LiveForecast::Chart() {
  const Forecast& forecast = *forecast_;
  if (forecast.LastPose() && forecast.LastPass() > state_.Path.back().Pass) {
    if (state_.Path.size() > 1 && state_.Path.back().What == Waypoint::Kind::Passes) {
      state_.Path.pop_back();
    }
    state_.Path.push_back(At(forecast.LastPass(), *forecast.LastPose(), Waypoint::Kind::Passes));
  }
  if (forecast.FaultPass() && !state_.Stop) {
    state_.Stop = state_.Path.back();
    state_.Stop->Pass = *forecast.FaultPass();
  }
  if (forecast.OutOfSightPose() && !state_.OutOfSight) {
    // The mark stands at the edge the enemy went out by.
    Waypoint edge =
        At(*forecast.OutOfSightPass(), *forecast.OutOfSightPose(), Waypoint::Kind::Passes);
    edge.X = std::clamp(edge.X, 0, kPlayfieldSide - 1);
    edge.Y = std::clamp(edge.Y, 0, kPlayfieldSide - 1);
    state_.OutOfSight = edge;
  }
}

void LiveForecast::Say(int64_t now, double millisecondsPerPass) {
  state_.Words.clear();
  if (!forecast_) return;
  const Forecast& forecast = *forecast_;
  if (forecast.FaultPass()) {
    const double seconds =
        static_cast<double>(*forecast.FaultPass() - now) * millisecondsPerPass / 1000;
    state_.Words = "stops at pass " + std::to_string(*forecast.FaultPass()) + " (in " +
                   DurationWords(seconds) + "): " + forecast.FaultAtCell();
  } else if (exact_->FaultPass()) {
    // Beyond the passes charted, or not charted yet: the exact pass all the same.
    const double seconds =
        static_cast<double>(*exact_->FaultPass() - now) * millisecondsPerPass / 1000;
    state_.Words = "stops at pass " + std::to_string(*exact_->FaultPass()) + " (in " +
                   DurationWords(seconds) + ")";
  } else if (const std::optional<int64_t> unseen =
                 forecast.OutOfSightPass() ? forecast.OutOfSightPass() : exact_->OutOfSightPass();
             unseen && *unseen > now) {
    // Beyond the passes charted too: the whole future knows the pass.
    state_.Words = OutOfSightAheadWords(*unseen);
  } else if (exact_->Round()) {
    const int64_t period = exact_->Round()->Period;
    state_.Words = "never stops: repeats every " + std::to_string(period) +
                   (period == 1 ? " pass" : " passes");
  }
}
