// What the window's forecast adds to each pass at the normal pace, beside the pass's own
// period: it goes one pass further, drops the path behind the run and draws the path ahead into
// the layer. Read the ratio off one run; the forecast is to stay within 1 % of the period.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/forecast/LiveForecast.h"
#include "app/window/ForecastPainter.h"
#include "enemy/TileMap.h"
#include "platform/WindowGeometry.h"
#include "playfield/Level.h"

namespace {

void WindowForecastOfAPass(benchmark::State& state) {
  const Level level = ReadLevel(std::filesystem::path(VANTLE_SOURCE_DIR) / "levels/room");
  LiveForecast ahead;
  ahead.StartFrom(level.Enemy, level.Map, 0);
  ahead.Work(std::chrono::seconds(1));
  Layer layer = MakeLayer(kWindowInsideWidth, kPlainInsideHeight);
  int64_t pass = 0;
  for (auto _ : state) {
    ahead.Passed(++pass);
    ahead.Work(std::chrono::microseconds(1000));
    PaintForecast(layer, ahead.State(), 1);
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}
BENCHMARK(WindowForecastOfAPass)->Unit(benchmark::kMicrosecond);

// Yardstick: the period of a pass at the normal pace, its 10 ms sleep.
void PassPeriodReference(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
BENCHMARK(PassPeriodReference)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
