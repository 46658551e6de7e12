#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "app/forecast/ForecastPath.h"

// The live window's forecast: the passes ahead of the run, worked out on a copy in slices of a
// time budget so that the window keeps its pace, and beyond them the whole future
// (ExactForecast). It goes one pass further for each pass the run makes; anything else that
// changes the enemy (a reload, a restart, a step, an edit) starts it again from the enemy as it
// stands.
class LiveForecast final : private ForecastListener {
 public:
  static constexpr int64_t kDefaultPasses = 3000;  // 30 s at the normal pace

  // A forecast of the given number of passes ahead.
  explicit LiveForecast(int64_t passes = kDefaultPasses) : passes_(passes) {}

  // The passes that leave a ghost of the enemy, from the next start on: the multiples of
  // spacing (0: none).
  void SpaceGhosts(int64_t spacing) { ghostSpacing_ = spacing; }

  // Starts again from enemy as it stands after pass `after` (0: before the first pass), over a
  // copy of map, the run's tile map.
  void StartFrom(const clsEnemy& enemy, const TileMap& map, int64_t after);

  // The run stands after pass `after` on the same course as the forecast (a go back or a skip
  // ahead, with the map as it was): a forecast that began at or before that pass and has
  // reached it already holds that future, and goes on as if the run had passed there; any other
  // starts again from enemy.
  void StandsAt(const clsEnemy& enemy, const TileMap& map, int64_t after);

  // Forgets the forecast: there is no level to forecast.
  void Forget();

  // The real run has completed pass: the path before it is gone, and the forecast is to reach
  // that many passes beyond it.
  void Passed(int64_t pass);

  // Runs the forecast on for at most budget; whether it has reached as far as it is to.
  bool Work(std::chrono::microseconds budget);

  // The picture of the future as it stands; Words are those for pass now at the given pace.
  const ForecastPath& State() const { return state_; }
  void Say(int64_t now, double millisecondsPerPass);

 private:
  void StepChanged(int64_t pass, const Pose& pose, const Coord& before,
                   const Coord& after) override;
  void Posed(int64_t pass, const Pose& pose) override;
  void Chart();

  int64_t passes_;
  int64_t ghostSpacing_ = 0;
  int64_t from_ = 0;    // the pass the forecast holds the future after
  int64_t target_ = 0;  // the last pass the forecast is to reach
  std::optional<Forecast> forecast_;
  std::optional<ExactForecast> exact_;  // the whole future, with no pass limit
  ForecastPath state_;
};
