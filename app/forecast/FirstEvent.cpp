#include "app/forecast/FirstEvent.h"

#include <algorithm>

#include "app/forecast/ExactForecast.h"
#include "app/run/PassMessages.h"
#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "playfield/EnemyPass.h"

FirstEventAnswer FirstEvent(const Level& level, const std::vector<BreakEvent>& events,
                            std::optional<int64_t> bound) {
  const ExactForecast future = ExactForecastLevel(level);
  // The last pass that can hold anything new: the fault's, or the end of the first round.
  const int64_t last =
      future.FaultPass() ? *future.FaultPass() : future.Round()->From + future.Round()->Period;
  const int64_t end = std::min(last, bound.value_or(last));

  clsEnemy enemy = level.Enemy;
  EventSpotter spotter(events, enemy.Direction.X);
  enemy.ObservedBy(&spotter);
  for (int64_t pass = 1; pass <= end; ++pass) {
    try {
      // The pass first: the warning names the cell the pass left the enemy in.
      const bool unseen = OutOfSight(EnemyPass(enemy, level.Map));
      spotter.Seen(unseen, OutOfSightMessage(pass, enemy.Cell));
    } catch (const ::Fault& fault) {
      spotter.Faulted(PassFaultMessage(pass, fault.what(), enemy.Cell));
      if (const std::optional<std::string> hit = spotter.Take()) return {true, *hit};
      return {false, NeverLine(future, events)};
    }
    if (const std::optional<std::string> hit = spotter.Take()) {
      // The log's sentences carry no pass; the run's messages begin with theirs.
      const std::string prefix = "pass " + std::to_string(pass) + ": ";
      return {true, hit->rfind(prefix, 0) == 0 ? *hit : prefix + *hit};
    }
  }
  if (end < last) return {false, "not by pass " + std::to_string(end)};
  return {false, NeverLine(future, events)};
}

std::string NeverLine(const ExactForecast& future, const std::vector<BreakEvent>& events) {
  if (future.FaultPass()) {
    return "never: the run stops first, at pass " + std::to_string(*future.FaultPass()) + ": " +
           future.FaultAtCell();
  }
  const ExactForecast::Cycle& round = *future.Round();
  return "never: from pass " + std::to_string(round.From) + " the enemy repeats every " +
         std::to_string(round.Period) + (round.Period == 1 ? " pass" : " passes") + " without " +
         WithoutWords(events);
}

std::optional<std::string> NeverEntered(const ExactForecast& future, const Coord& cell, int64_t now,
                                        BreakpointSetBy by) {
  if (future.Enters(cell, now)) return std::nullopt;
  std::string words = NeverLine(future, {BreakEvent{BreakEvent::Kind::Enter, cell}});
  if (future.DrawnIn(cell, now)) {
    const int32_t counted = cell.Y - 1;
    const std::string instead =
        by == BreakpointSetBy::Key
            ? "F9 on row " + std::to_string(counted)
            : "--break enter:" + std::to_string(cell.X) + "," + std::to_string(counted);
    words += "; the enemy is drawn there while the rules count it in row " +
             std::to_string(counted) + ": " + instead + " stops it there";
  }
  return words;
}
