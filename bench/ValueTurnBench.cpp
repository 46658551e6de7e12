// What a turn of a value costs the window: the value written into the definition's bytes, the
// edited level read from them, the run started on it and its future worked out and drawn again.
// Turned 60 times a second (a wheel or a drag), it is to stay within 1 % of the time: read the
// ratio to the 16.7 ms frame off one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/edit/LevelEditor.h"
#include "app/forecast/LiveForecast.h"
#include "app/window/ForecastPainter.h"
#include "platform/WindowGeometry.h"
#include "playfield/Level.h"
#include "playfield/Module1.h"

namespace {

// levels/room's animation is its third start tag: <plonket>, <properties>, <animation>.
void TurnOfAValue(benchmark::State& state) {
  LevelEditor editor(std::filesystem::path(VANTLE_SOURCE_DIR) / "levels/room", [] {});
  editor.TakeLevel();
  const ValueAddress value{2, state.range(0) == 0 ? "delay" : "frames"};
  Layer layer = MakeLayer(kWindowInsideWidth, kWindowInsideHeight);
  bool up = true;
  for (auto _ : state) {
    // Up and back, so that the history of undo stays two states long.
    if (up) {
      editor.Turn(value, 1);
    } else {
      editor.Undo();
    }
    up = !up;
    const Level level = editor.TakeLevel();
    Map = level.Map;
    LiveForecast ahead;
    ahead.StartFrom(level.Enemy, 0);
    while (!ahead.Work(std::chrono::microseconds(1000000))) {
    }
    PaintForecast(layer, ahead.State(), 1);
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}
BENCHMARK(TurnOfAValue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Yardstick: a frame of a 60 Hz display, the time between two turns.
void FrameReference(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16667));
}
BENCHMARK(FrameReference)->Unit(benchmark::kMicrosecond)->Iterations(30);

}  // namespace
