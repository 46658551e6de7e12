#include "app/forecast/FirstEvent.h"

#include <algorithm>

#include "app/forecast/ExactForecast.h"
#include "app/run/PassMessages.h"
#include "base/Fault.h"
#include "playfield/EnemyPass.h"
#include "playfield/Module1.h"

FirstEventAnswer FirstEvent(const Level& level, const std::vector<BreakEvent>& events,
                            std::optional<int64_t> bound) {
  const ExactForecast future = ExactForecastLevel(level);  // makes the level's map the rules'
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
      const bool unseen = OutOfSight(EnemyPass(enemy));
      spotter.Seen(unseen, OutOfSightMessage(pass, enemy.Cell));
    } catch (const ::Fault& fault) {
      spotter.Faulted(PassFaultMessage(pass, fault.what(), enemy.Cell));
      if (const std::optional<std::string> hit = spotter.Take()) return {true, *hit};
      return {false, "never: the run stops first, at pass " + std::to_string(pass) + ": " +
                         future.FaultAtCell()};
    }
    if (const std::optional<std::string> hit = spotter.Take()) {
      // The log's sentences carry no pass; the run's messages begin with theirs.
      const std::string prefix = "pass " + std::to_string(pass) + ": ";
      return {true, hit->rfind(prefix, 0) == 0 ? *hit : prefix + *hit};
    }
  }
  if (end < last) return {false, "not by pass " + std::to_string(end)};
  const ExactForecast::Cycle& round = *future.Round();
  return {false, "never: from pass " + std::to_string(round.From) + " the enemy repeats every " +
                     std::to_string(round.Period) + (round.Period == 1 ? " pass" : " passes") +
                     " without " + WithoutWords(events)};
}
