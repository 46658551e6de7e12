#include "app/forecast/Forecast.h"

#include <algorithm>

#include "app/run/PassMessages.h"
#include "base/Fault.h"
#include "enemy/TileMap.h"

Forecast::Forecast(const clsEnemy& enemy, const TileMap& map, int64_t after)
    : enemy_(enemy), map_(map), lastPass_(after) {
  enemy_.ObservedBy(nullptr);
}

bool Forecast::RunTo(int64_t last, int64_t passes) {
  if (faultPass_) return true;
  const int64_t end = std::min(last, lastPass_ + passes);
  try {
    while (lastPass_ < end) {
      const Coord before = enemy_.Direction;
      const Pose pose = EnemyPass(enemy_, map_);
      ++lastPass_;
      lastPose_ = pose;
      if (!outOfSightPass_ && OutOfSight(pose)) {
        outOfSightPass_ = lastPass_;
        outOfSightPose_ = pose;
        outOfSightWarning_ = OutOfSightMessage(lastPass_, enemy_.Cell);
      }
      if (listener_ && !(enemy_.Direction == before)) {
        listener_->StepChanged(lastPass_, pose, before, enemy_.Direction);
      }
      if (listener_ && every_ != 0 && lastPass_ % every_ == 0) listener_->Posed(lastPass_, pose);
    }
  } catch (const ::Fault& fault) {
    // The pass under way faulted; the enemy stands as the rules left it, as in a real run.
    faultPass_ = lastPass_ + 1;
    fault_ = PassFaultMessage(*faultPass_, fault.what(), enemy_.Cell);
    faultFacts_ = fault.InRules() ? *fault.InRules() : FaultInRules{};
    return true;
  }
  return lastPass_ >= last;
}

std::string Forecast::FaultAtCell() const {
  if (!fault_) return "";
  return fault_->substr(("pass " + std::to_string(*faultPass_) + ": ").size());
}

Forecast ForecastLevel(const Level& level, int64_t passes) {
  Forecast forecast(level.Enemy, level.Map, 0);
  forecast.RunTo(passes);
  return forecast;
}

std::string ForecastLine(const Forecast& forecast) {
  if (forecast.Fault()) {
    // The fault names its pass already: "pass K: ...".
    return "forecast: stops at " + *forecast.Fault();
  }
  return "forecast: " + std::to_string(forecast.LastPass()) + " passes without a fault";
}

bool Troubled(const Forecast& forecast) {
  return forecast.Fault() || forecast.OutOfSightPass();
}

void ReportForecastWarning(const Forecast& forecast,
                           const std::function<void(const Warning&)>& report) {
  if (forecast.OutOfSightWarning()) report(Warning{"", 0, 0, *forecast.OutOfSightWarning()});
}
