#include "app/cli/Dump.h"

#include <nlohmann/json.hpp>

#include "app/forecast/FutureWarnings.h"

namespace {

using Json = nlohmann::ordered_json;

Json Pair(const Coord& c) {
  return Json::array({c.X, c.Y});
}

Json ParamsJson(const std::optional<ParamList>& params) {
  if (!params) return nullptr;
  Json values = Json::array();
  for (int32_t i = 1; i <= params->Count(); ++i) {
    const ParamValue& value = (*params)[i];
    if (const auto* text = std::get_if<std::string>(&value)) {
      values.push_back(*text);
    } else if (const auto* number = std::get_if<int32_t>(&value)) {
      values.push_back(*number);
    } else {
      values.push_back(nullptr);
    }
  }
  return values;
}

Json WarningsJson(const std::vector<Warning>& warnings) {
  Json list = Json::array();
  for (const Warning& w : warnings) {
    list.push_back(
        Json{{"file", w.File}, {"line", w.Line}, {"column", w.Column}, {"message", w.Message}});
  }
  return list;
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json ForecastJson(const Forecast& forecast) {
  return Json{{"passes_run", forecast.LastPass()},
              {"fault_pass", OrNull(forecast.FaultPass())},
              {"fault", OrNull(forecast.Fault())},
              {"out_of_sight_pass", OrNull(forecast.OutOfSightPass())}};
}

Json CycleJson(const std::optional<ExactForecast::Cycle>& round) {
  if (!round) return nullptr;
  return Json{{"from", round->From}, {"period", round->Period}, {"shift", Pair(round->Shift)}};
}

Json ExactForecastJson(const ExactForecast& forecast) {
  return Json{{"fault_pass", OrNull(forecast.FaultPass())},
              {"fault", OrNull(forecast.Fault())},
              {"out_of_sight_pass", OrNull(forecast.OutOfSightPass())},
              {"cycle", CycleJson(forecast.Round())}};
}

}  // namespace

std::string DumpJson(const Level& level, const Forecast* forecast, const ExactForecast* exact) {
  const TileMap& map = level.Map;
  const clsEnemy& enemy = level.Enemy;
  Json cells = Json::array();
  for (int32_t i = 0; i <= TileMap::kLast; ++i) cells.push_back(map(i));
  Json script = Json::array();
  for (const ScriptEntry& entry : enemy.Script) {
    script.push_back(Json{{"name", entry.Name}, {"params", ParamsJson(entry.Params)}});
  }
  Json dump{{"map", cells},
            {"gravity", enemy.Gravity},
            {"start_cell", Pair(enemy.StartCell)},
            {"start_direction", Pair(enemy.StartDirection)},
            {"cell", Pair(enemy.Cell)},
            {"direction", Pair(enemy.Direction)},
            {"offset", Pair(enemy.Offset)},
            {"frame_count", enemy.FrameCount},
            {"frame_delay", enemy.FrameDelay},
            {"current_frame", enemy.CurrentFrame},
            {"frame_tick", enemy.FrameTick},
            {"script", script},
            {"warnings", WarningsJson(level.Warnings)}};
  if (exact) {
    for (const Json& warning : WarningsJson(FutureWarnings(*exact, level))) {
      dump["warnings"].push_back(warning);
    }
  }
  if (forecast) dump["forecast"] = ForecastJson(*forecast);
  if (exact) dump["forecast"] = ExactForecastJson(*exact);
  // Names come from the user's file: replace bytes that are not UTF-8 instead of failing.
  return dump.dump(-1, ' ', false, Json::error_handler_t::replace);
}
