#include "app/forecast/TimelineMarks.h"

#include <algorithm>

#include "app/forecast/ExactForecast.h"
#include "app/run/Narrator.h"
#include "base/Fault.h"
#include "enemy/clsEnemy.h"
#include "playfield/EnemyPass.h"

namespace {

using Kind = TimelineMark::Kind;

// Hears the enemy's passes as the decision log does and notes the passes of its turns, falls
// and landings: a fall or a landing when the log tells of it, a turn when a command changed
// the walking direction.
class MarkSpotter final : public Narrator {
 public:
  MarkSpotter(std::array<std::vector<int64_t>, TimelineMark::kKinds>& passes, int32_t walkingX)
      : passes_(passes), walkingX_(walkingX) {}

  int64_t Pass = 0;  // the pass under way

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override {
    falling_ = fall.Decision == FallingCheck::Outcome::StartsToFall ? Kind::Fall : Kind::Land;
    Narrator::Fell(enemy, fall);
  }
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override {
    walkingX_ = enemy.Direction.X;  // the script runs next: its commands alone can turn it
    Narrator::EntersCell(enemy, cell);
  }
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override {
    if (enemy.Direction.X != walkingX_) Note(Kind::Turn);
    walkingX_ = enemy.Direction.X;
    Narrator::Commanded(enemy, entry, command);
  }

 private:
  void Said(Event event, const std::string&) override {
    if (event == Event::Fall) Note(falling_);
  }
  void Note(Kind kind) {
    std::vector<int64_t>& passes = passes_[static_cast<size_t>(kind)];
    if (passes.empty() || passes.back() != Pass) passes.push_back(Pass);
  }

  std::array<std::vector<int64_t>, TimelineMark::kKinds>& passes_;
  int32_t walkingX_;
  Kind falling_ = Kind::Fall;  // what the falling rule told of, when it tells
};

bool Repeats(Kind kind) {
  return kind == Kind::Turn || kind == Kind::Fall || kind == Kind::Land;
}

}  // namespace

TimelineMarks::TimelineMarks(const clsEnemy& start, const TileMap& map)
    : TimelineMarks(start, ExactForecast(start, map, 0)) {}

TimelineMarks::TimelineMarks(const clsEnemy& start, const ExactForecast& future) {
  if (future.MotionRound()) {
    roundFrom_ = future.MotionRound()->From;
    period_ = future.MotionRound()->Period;
    charted_ = roundFrom_ + period_;
  } else {
    charted_ = *future.FaultPass();
  }
  if (future.FaultPass()) {
    lastPass_ = *future.FaultPass();
    passes_[static_cast<size_t>(Kind::Fault)].push_back(lastPass_);
  }
  if (future.OutOfSightPass()) {
    passes_[static_cast<size_t>(Kind::OutOfSight)].push_back(*future.OutOfSightPass());
  }
  // The passes of the first round, or up to the fault, with the run's own rules on a copy.
  clsEnemy enemy = start;
  MarkSpotter spotter(passes_, enemy.Direction.X);
  enemy.ObservedBy(&spotter);
  for (spotter.Pass = 1; spotter.Pass <= charted_; ++spotter.Pass) {
    try {
      EnemyPass(enemy, future.Map());
    } catch (const Fault&) {
      break;  // the fault's own pass, whose events before the fault are the log's too
    }
  }
}

std::optional<int64_t> TimelineMarks::Next(Kind kind, int64_t from) const {
  const std::vector<int64_t>& passes = passes_[static_cast<size_t>(kind)];
  const auto atOrAfter = [&passes](int64_t pass) {
    return std::lower_bound(passes.begin(), passes.end(), pass);
  };
  std::optional<int64_t> next;
  if (const auto found = atOrAfter(from); found != passes.end()) {
    next = *found;
  } else if (Repeats(kind) && period_ > 0) {
    // The same pass of the round, in the rounds that were run once, then the rounds after.
    const int64_t pass = std::max(from, charted_ + 1);
    const int64_t rounds = (pass - roundFrom_ - 1) / period_;
    if (const auto inRound = atOrAfter(pass - rounds * period_); inRound != passes.end()) {
      next = *inRound + rounds * period_;
    } else if (const auto first = atOrAfter(roundFrom_ + 1); first != passes.end()) {
      next = *first + (rounds + 1) * period_;
    }
  }
  if (next && lastPass_ >= 0 && *next > lastPass_) return std::nullopt;
  return next;
}

std::vector<TimelineMark> TimelineMarks::Between(int64_t from, int64_t to) const {
  std::vector<TimelineMark> marks;
  for (size_t kind = 0; kind < TimelineMark::kKinds; ++kind) {
    const Kind what = static_cast<Kind>(kind);
    for (std::optional<int64_t> pass = Next(what, from); pass && *pass <= to;
         pass = Next(what, *pass + 1)) {
      marks.push_back(TimelineMark{*pass, what});
    }
  }
  std::stable_sort(marks.begin(), marks.end(),
                   [](const TimelineMark& a, const TimelineMark& b) { return a.Pass < b.Pass; });
  return marks;
}
