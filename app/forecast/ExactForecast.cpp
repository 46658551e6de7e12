#include "app/forecast/ExactForecast.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "app/forecast/AnimationFuture.h"
#include "app/forecast/Duration.h"
#include "app/forecast/Forecast.h"
#include "app/run/Pace.h"
#include "app/run/PassMessages.h"
#include "enemy/TileMap.h"
#include "playfield/EnemyPass.h"

namespace {

// The motion states a run can be in between passes: the cell below the enemy (0..100, or the
// next pass faults), both offsets (0..32) and the step (X -1..1, Y 0..1).
constexpr int64_t kIndices = TileMap::kLast + 1;
constexpr int64_t kOffsets = kCellSize + 1;
constexpr int64_t kStates = kIndices * kOffsets * kOffsets * 3 * 2;

// Where a state stands in the table of states seen, or none for a state outside it.
std::optional<size_t> Slot(const clsEnemy& enemy) {
  const int64_t below = int64_t{kColumns} * enemy.Cell.Y + enemy.Cell.X;
  const Coord& offset = enemy.Offset;
  const Coord& step = enemy.Direction;
  if (below < 0 || below >= kIndices || offset.X < 0 || offset.X >= kOffsets || offset.Y < 0 ||
      offset.Y >= kOffsets || step.X < -1 || step.X > 1 || step.Y < 0 || step.Y > 1) {
    return std::nullopt;
  }
  return static_cast<size_t>(
      (((below * kOffsets + offset.X) * kOffsets + offset.Y) * 3 + step.X + 1) * 2 + step.Y);
}

// When a state was seen: the passes run before it (0: never), and its row, which with the
// cell below gives its cell.
struct Seen {
  uint32_t Passes = 0;
  int32_t Row = 0;
};

// The table of states seen by one forecast. Its zeroed pages (a few MB, of which a run of a
// level touches a few) are kept for the next forecast of the thread, and only the slots this
// one wrote are zeroed again: a forecast after every turn of a value costs its passes, not the
// pages.
class SeenStates {
 public:
  SeenStates() {
    static thread_local std::unique_ptr<Seen[], decltype(&std::free)> kept(nullptr, &std::free);
    static thread_local bool inUse = false;
    if (inUse) {  // a forecast within a forecast has a table of its own
      own_.reset(static_cast<Seen*>(std::calloc(static_cast<size_t>(kStates), sizeof(Seen))));
      table_ = own_.get();
    } else {
      if (!kept)
        kept.reset(static_cast<Seen*>(std::calloc(static_cast<size_t>(kStates), sizeof(Seen))));
      table_ = kept.get();
      inUse_ = &inUse;
      inUse = table_ != nullptr;
    }
    if (!table_) throw std::bad_alloc();
  }
  ~SeenStates() {
    for (const size_t slot : written_) table_[slot] = Seen{};
    if (inUse_) *inUse_ = false;
  }
  SeenStates(const SeenStates&) = delete;
  SeenStates& operator=(const SeenStates&) = delete;

  Seen& At(size_t slot) {
    written_.push_back(slot);
    return table_[slot];
  }

 private:
  std::unique_ptr<Seen[], decltype(&std::free)> own_{nullptr, &std::free};
  Seen* table_ = nullptr;
  bool* inUse_ = nullptr;
  std::vector<size_t> written_;
};

// Notes a pass of cell: the first of it is kept, the last moves on.
void Note(std::vector<ExactForecast::CellPasses>& cells, const Coord& cell, int64_t pass) {
  for (ExactForecast::CellPasses& seen : cells) {
    if (seen.Cell == cell) {
      seen.Last = pass;
      return;
    }
  }
  cells.push_back(ExactForecast::CellPasses{cell, pass, pass});
}

// Hears the copy of the enemy the forecast runs: the cells it enters and the ifs whose commands
// run, at the pass under way.
class FutureWatch final : public EnemyObserver {
 public:
  FutureWatch(ExactForecast::Facts& facts, size_t entries) : facts_(facts) {
    facts_.IfsDecided.assign(entries, false);
    facts_.IfsMatched.assign(entries, false);
    facts_.Commanded.assign(entries, false);
  }
  int64_t Pass = 0;

  void EntersCell(const clsEnemy&, const Coord& cell) override { Note(facts_.Entered, cell, Pass); }
  void IfDecided(const clsEnemy&, const ScriptCheck& check) override {
    const auto entry = static_cast<size_t>(check.Entry);
    if (entry >= facts_.IfsMatched.size()) return;
    facts_.IfsDecided[entry] = true;
    if (check.Condition) facts_.IfsMatched[entry] = true;
  }
  void Commanded(const clsEnemy&, int32_t entry, const ScriptEntry&) override {
    const auto at = static_cast<size_t>(entry);
    if (at < facts_.Commanded.size()) facts_.Commanded[at] = true;
  }

 private:
  ExactForecast::Facts& facts_;
};

// Moves the enemy on by passes of its motion alone. Used only over passes that were run once
// already, so that nothing in them can fault.
void MotionPasses(clsEnemy& enemy, const TileMap& map, int64_t passes) {
  for (int64_t pass = 0; pass < passes; ++pass) MotionPass(enemy, map);
}

}  // namespace

ExactForecast::ExactForecast(const clsEnemy& enemy, const TileMap& map, int64_t after) : map_(map) {
  Forecast run(enemy, map_, after);
  FutureWatch watch(facts_, enemy.Script.size());
  run.ObserveEnemy(&watch);
  SeenStates seen;
  for (;;) {
    const int32_t walking = run.Enemy().Direction.X;
    watch.Pass = run.LastPass() + 1;
    run.RunTo(watch.Pass);
    if (run.FaultPass()) {
      faultPass_ = run.FaultPass();
      fault_ = run.Fault();
      faultFacts_ = run.FaultFacts();
      break;
    }
    const clsEnemy& now = run.Enemy();
    if (now.Direction.X != walking) facts_.Turned = true;
    if (now.Offset.Y == kCellSize) AtTheFoot(now, watch.Pass);
    const std::optional<size_t> slot = Slot(now);
    if (!slot) continue;  // the next pass faults
    Seen& before = seen.At(*slot);
    const auto ran = static_cast<uint32_t>(run.LastPass() - after);
    if (before.Passes != 0) {
      if (before.Row != now.Cell.Y) {
        throw std::logic_error("the enemy came back to the same map lookups in another cell");
      }
      round_ = Cycle{after + before.Passes, ran - before.Passes, Coord{0, 0}, Sight::InSight};
      break;
    }
    before = Seen{ran, now.Cell.Y};
  }
  run.ObserveEnemy(nullptr);  // the copies of the enemy taken from here on hear nothing
  passesRun_ = run.LastPass() - after;
  outOfSightPass_ = run.OutOfSightPass();
  outOfSightWarning_ = run.OutOfSightWarning();
  if (!round_) return;

  // The round once more, motion alone, for what of it lies out of sight.
  clsEnemy round = run.Enemy();
  int64_t unseen = 0;
  for (int64_t pass = 0; pass < round_->Period; ++pass) {
    if (OutOfSight(MotionPass(round, map_))) ++unseen;
  }
  round_->Seen = unseen == 0                ? Sight::InSight
                 : unseen == round_->Period ? Sight::OutOfSight
                                            : Sight::AtTimes;
  motionRound_ = round_;
  FaultOfTheAnimation(run.Enemy(), run.LastPass(), round_->Period);
  if (round_) roundStart_ = run.Enemy();
}

void ExactForecast::FaultOfTheAnimation(const clsEnemy& atRepeat, int64_t repeat, int64_t period) {
  const AnimationFuture animation = FutureOfAnimation(atRepeat);
  if (!animation.FaultCall) return;
  // The motion of that pass has run when the animation faults: the cell is the one the round
  // puts the enemy in then.
  clsEnemy motion = atRepeat;
  MotionPasses(motion, map_, *animation.FaultCall % period);
  faultPass_ = repeat + *animation.FaultCall;
  fault_ = PassFaultMessage(*faultPass_, animation.Fault, motion.Cell);
  faultFacts_ = FaultInRules{};
  faultFacts_->Animation = true;
  round_.reset();
}

void ExactForecast::AtTheFoot(const clsEnemy& enemy, int64_t pass) {
  const Coord drawn = DrawnCell(enemy.Cell, enemy.Offset);
  // Most passes at the foot follow one in the same cell: only its last pass moves on.
  if (!facts_.DrawnBelow.empty() && facts_.DrawnBelow[lastFoot_].Cell == drawn &&
      facts_.DrawnBelow[lastFoot_].Last == pass - 1) {
    facts_.DrawnBelow[lastFoot_].Last = pass;
    return;
  }
  Note(facts_.DrawnBelow, drawn, pass);
  for (size_t i = 0; i < facts_.DrawnBelow.size(); ++i) {
    if (facts_.DrawnBelow[i].Cell == drawn) lastFoot_ = i;
  }
  if (enemy.Direction.Y != 0) return;  // falling on: not landed
  if (drawn.X < 1 || drawn.X > kColumns || drawn.Y < 1 || drawn.Y > kRows) return;
  if (map_(MapIndex(drawn.X, drawn.Y)) != 0) Note(facts_.DrawnInBlocks, drawn, pass);
  // Standing on the top of the cell under it: the falling rule looks two rows below the
  // counted one, and a gap there is crossed, since a fall starts only at the top of a cell.
  if (drawn.Y < kRows && map_(MapIndex(drawn.X, drawn.Y + 1)) == 0) {
    Note(facts_.OverGaps, Coord{drawn.X, drawn.Y + 1}, pass);
  }
}

bool ExactForecast::Later(const std::vector<CellPasses>& cells, const Coord& cell,
                          int64_t now) const {
  for (const CellPasses& seen : cells) {
    if (!(seen.Cell == cell)) continue;
    if (seen.Last > now) return true;
    // The round comes back for ever, or until the animation faults.
    return motionRound_ && seen.Last > motionRound_->From && (!faultPass_ || now < *faultPass_);
  }
  return false;
}

bool ExactForecast::Enters(const Coord& cell, int64_t now) const {
  return Later(facts_.Entered, cell, now);
}

bool ExactForecast::DrawnIn(const Coord& cell, int64_t now) const {
  return Later(facts_.DrawnBelow, cell, now);
}

std::string ExactForecast::FaultAtCell() const {
  if (!fault_) return "";
  return fault_->substr(("pass " + std::to_string(*faultPass_) + ": ").size());
}

ExactForecast ExactForecastLevel(const Level& level) {
  return ExactForecast(level.Enemy, level.Map, 0);
}

std::string ExactForecastLine(const ExactForecast& forecast) {
  if (forecast.FaultPass()) {
    // An hour of passes at the normal pace; a stop further away says how long it is.
    const double seconds =
        static_cast<double>(*forecast.FaultPass()) * Pace{}.MillisecondsPerPass() / 1000;
    const std::string when = seconds > 3600 ? " (in " + DurationWords(seconds) + ")" : "";
    return "forecast: stops at pass " + std::to_string(*forecast.FaultPass()) + when + ": " +
           forecast.FaultAtCell();
  }
  const ExactForecast::Cycle& round = *forecast.Round();
  std::string line = "forecast: never stops: from pass " + std::to_string(round.From) +
                     " the enemy repeats every " + std::to_string(round.Period) +
                     (round.Period == 1 ? " pass" : " passes");
  if (round.Seen == ExactForecast::Sight::OutOfSight) line += ", out of sight";
  if (round.Seen == ExactForecast::Sight::AtTimes) line += ", out of sight at times";
  return line;
}

bool Troubled(const ExactForecast& forecast) {
  return forecast.FaultPass() || forecast.OutOfSightPass();
}

void ReportForecastWarning(const ExactForecast& forecast,
                           const std::function<void(const Warning&)>& report) {
  if (forecast.OutOfSightWarning()) report(Warning{"", 0, 0, *forecast.OutOfSightWarning()});
}
