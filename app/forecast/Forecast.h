#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Fault.h"
#include "base/Warning.h"
#include "enemy/clsEnemy.h"
#include "playfield/EnemyPass.h"
#include "playfield/Level.h"

// Hears the passes of a forecast that change the enemy's step: a turn of the script, the start
// of a fall, a landing. Between two of them the enemy goes in a straight line.
class ForecastListener {
 public:
  virtual ~ForecastListener() = default;

  // The pass put the enemy at pose and changed its step from before to after.
  virtual void StepChanged(int64_t pass, const Pose& pose, const Coord& before,
                           const Coord& after) = 0;

  // The pass, a multiple of the spacing given to Listen, put the enemy at pose.
  virtual void Posed(int64_t, const Pose&) {}
};

// The passes a run will make, run ahead of it on a copy of the enemy's state, without a
// window or drawing. Each pass is the window's own (EnemyPass), so a fault and the
// out-of-sight warning come at the pass and in the words of the real run. The copy tells only
// the forecast's own observer what it looks at: the real enemy's never hear of the forecast.
class Forecast {
 public:
  // A forecast of the enemy as it stands after pass `after` (0: before the first pass), over
  // a copy of the run's tile map: the run's own map and enemy are never touched.
  Forecast(const clsEnemy& enemy, const TileMap& map, int64_t after);

  // Runs the passes up to and including pass last, or up to the first fault.
  void RunTo(int64_t last) { RunTo(last, last); }

  // The same in slices of at most passes passes; whether it got to last or to a fault.
  bool RunTo(int64_t last, int64_t passes);

  // Who hears of the changes of step from now on, and of the pose after every pass that is a
  // multiple of every (none for 0); nullptr for nobody. Not owned.
  void Listen(ForecastListener* listener, int64_t every = 0) {
    listener_ = listener;
    every_ = every;
  }

  // Who hears what the copy of the enemy looks at and decides from now on; nullptr for nobody.
  // Not owned.
  void ObserveEnemy(EnemyObserver* observer) { enemy_.ObservedBy(observer); }

  // The last pass that ran to its end, and the enemy and its pose after it.
  int64_t LastPass() const { return lastPass_; }
  const clsEnemy& Enemy() const { return enemy_; }
  const TileMap& Map() const { return map_; }
  const std::optional<Pose>& LastPose() const { return lastPose_; }

  // The pass that stops the run with a fault, and the fault as the run gives it:
  // "pass K: <what> (enemy at column C, row R)".
  const std::optional<int64_t>& FaultPass() const { return faultPass_; }
  const std::optional<std::string>& Fault() const { return fault_; }

  // Where in the rules the fault was found, as far as they said (none for the animation's).
  const std::optional<FaultInRules>& FaultFacts() const { return faultFacts_; }

  // The fault without its pass: "<what> (enemy at column C, row R)".
  std::string FaultAtCell() const;

  // The first pass that leaves the enemy out of sight, where it puts the enemy, and the run's
  // warning of it.
  const std::optional<int64_t>& OutOfSightPass() const { return outOfSightPass_; }
  const std::optional<Pose>& OutOfSightPose() const { return outOfSightPose_; }
  const std::optional<std::string>& OutOfSightWarning() const { return outOfSightWarning_; }

 private:
  clsEnemy enemy_;
  TileMap map_;
  int64_t lastPass_;
  std::optional<Pose> lastPose_;
  std::optional<int64_t> faultPass_;
  std::optional<std::string> fault_;
  std::optional<FaultInRules> faultFacts_;
  std::optional<int64_t> outOfSightPass_;
  std::optional<Pose> outOfSightPose_;
  std::optional<std::string> outOfSightWarning_;
  ForecastListener* listener_ = nullptr;
  int64_t every_ = 0;
};

// The first passes of level as a run of it would make them: its enemy runs from its start over
// a copy of its map.
Forecast ForecastLevel(const Level& level, int64_t passes);

// The forecast in one line: "forecast: N passes without a fault" or
// "forecast: stops at pass K: <the fault> (enemy at column C, row R)".
std::string ForecastLine(const Forecast& forecast);

// Whether the forecast stops with a fault or sees the enemy walk out of sight.
bool Troubled(const Forecast& forecast);

// Gives the out-of-sight warning of the forecast, if there is one, to report.
void ReportForecastWarning(const Forecast& forecast,
                           const std::function<void(const Warning&)>& report);
