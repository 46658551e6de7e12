#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Fault.h"
#include "base/Warning.h"
#include "enemy/Coord.h"
#include "enemy/clsEnemy.h"
#include "playfield/Level.h"

// The whole future of the enemy, with no pass limit. The map never changes during a run and a
// pass's motion depends only on the cell, offsets and step (the script keeps nothing between
// crossings), so the motion either faults or comes back to a state it was in and repeats for
// ever. The passes up to that first repeat are run for real (Forecast, on a copy), so a fault
// or the out-of-sight warning among them is the run's own. Beyond it only the animation, whose
// counters run on their own, can fault: FutureOfAnimation places that fault at its pass,
// however far.
//
// A round never moves the enemy (its Shift is nothing), so states are matched with their whole
// cell: each pass looks up the cell below, 10 x row + column in 0..100, and a round back at the
// same lookups with the enemy moved would have gone 10 columns left per row down, while a fall
// moves it at most one column per row (33 passes). Nor can position arithmetic overflow after
// the first round: every later round's states were run in it.
class ExactForecast {
 public:
  // How much of a round lies out of sight.
  enum class Sight { InSight, AtTimes, OutOfSight };

  // The round the enemy repeats for ever: the state after pass From comes back after
  // From + Period, with the cell moved by Shift (columns, rows).
  struct Cycle {
    int64_t From = 0;
    int64_t Period = 0;
    Coord Shift;
    Sight Seen = Sight::InSight;
  };

  // A cell of the future with the first and the last pass of it among the passes run.
  struct CellPasses {
    Coord Cell;
    int64_t First = 0;
    int64_t Last = 0;
  };

  // What the passes run show of where the enemy is drawn and of what its script does. A landed
  // enemy stands 32 pixels down in its cell, so it is drawn one row below the row the rules
  // count it in: its script looks beside the counted cell, the falling rule below it.
  struct Facts {
    std::vector<CellPasses> Entered;        // every cell the enemy enters
    std::vector<CellPasses> DrawnBelow;     // every cell it is drawn in while counted above
    std::vector<CellPasses> DrawnInBlocks;  // of those, the blocks it is landed inside
    std::vector<CellPasses> OverGaps;       // the empty cells under its drawn one, landed
    std::vector<bool> IfsDecided;           // by script entry: an if that made its check
    std::vector<bool> IfsMatched;           // of those, an if whose commands ran
    std::vector<bool> Commanded;            // by script entry: dispatched as a command
    bool Turned = false;                    // a pass turned its walk around
  };

  // The future of the enemy as it stands after pass `after` (0: before the first pass), over
  // a copy of the run's tile map.
  ExactForecast(const clsEnemy& enemy, const TileMap& map, int64_t after);

  // What the future shows of the enemy's places and its script, in order of first pass.
  const Facts& Noted() const { return facts_; }

  // The copy of the tile map the future runs over.
  const TileMap& Map() const { return map_; }

  // Whether the enemy enters cell after pass `now`, or is drawn in it while the rules count it
  // in the row above, at some later pass of the future (now no earlier than the forecast's).
  bool Enters(const Coord& cell, int64_t now) const;
  bool DrawnIn(const Coord& cell, int64_t now) const;

  // The pass that stops the run with a fault, and the fault as the run gives it:
  // "pass K: <what> (enemy at column C, row R)"; or none, and then the round.
  const std::optional<int64_t>& FaultPass() const { return faultPass_; }
  const std::optional<std::string>& Fault() const { return fault_; }

  // Where in the rules the fault was found, as far as they said (none for the animation's).
  const std::optional<FaultInRules>& FaultFacts() const { return faultFacts_; }
  const std::optional<Cycle>& Round() const { return round_; }

  // The round of the motion alone, also when the animation faults at a later pass: the turns,
  // falls and landings repeat with it up to that pass.
  const std::optional<Cycle>& MotionRound() const { return motionRound_; }

  // The fault without its pass: "<what> (enemy at column C, row R)".
  std::string FaultAtCell() const;

  // The first pass that leaves the enemy out of sight, and the run's warning of it.
  const std::optional<int64_t>& OutOfSightPass() const { return outOfSightPass_; }
  const std::optional<std::string>& OutOfSightWarning() const { return outOfSightWarning_; }

  // The passes that were run, not worked out: up to the fault or the first repeat.
  int64_t PassesRun() const { return passesRun_; }

  // When the enemy never stops, the enemy at the first repeat: its motion is that of pass
  // Round()->From, its animation that of a later pass.
  const std::optional<clsEnemy>& RoundStart() const { return roundStart_; }

 private:
  void FaultOfTheAnimation(const clsEnemy& atRepeat, int64_t repeat, int64_t round);
  // The enemy stands at the foot of its cell, drawn a row lower: landed, or passing by in a fall.
  void AtTheFoot(const clsEnemy& enemy, int64_t pass);
  bool Later(const std::vector<CellPasses>& cells, const Coord& cell, int64_t now) const;

  TileMap map_;
  std::optional<int64_t> faultPass_;
  std::optional<std::string> fault_;
  std::optional<FaultInRules> faultFacts_;
  std::optional<Cycle> round_;
  std::optional<Cycle> motionRound_;
  std::optional<clsEnemy> roundStart_;
  std::optional<int64_t> outOfSightPass_;
  std::optional<std::string> outOfSightWarning_;
  int64_t passesRun_ = 0;
  Facts facts_;
  size_t lastFoot_ = 0;  // the cell of DrawnBelow the last pass at the foot was in
};

// The whole future of level's run: its enemy runs from its start over its map.
ExactForecast ExactForecastLevel(const Level& level);

// The future in one line: "forecast: never stops: from pass K the enemy repeats every P
// passes" with what of the round is out of sight, or "forecast: stops at pass K: <the fault>"
// with how long that is at the normal pace when it is more than an hour away.
std::string ExactForecastLine(const ExactForecast& forecast);

// Whether the future holds a fault or the enemy walking out of sight.
bool Troubled(const ExactForecast& forecast);

// Gives the out-of-sight warning of the forecast, if there is one, to report.
void ReportForecastWarning(const ExactForecast& forecast,
                           const std::function<void(const Warning&)>& report);
