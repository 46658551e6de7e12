// A forecast of a million passes on the sample levels, beside two yardsticks of the same
// count: a million passes of a headless run (the session decides, the form pumps, moves and
// sleeps), and a million copies of the enemy object, the state each pass works on. Read the
// ratios off one run. Argument 0 is levels/room, 1 is levels/pit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "app/forecast/Forecast.h"
#include "bench/BenchRuns.h"
#include "playfield/Level.h"

namespace {

constexpr int64_t kPasses = 1000000;

void Label(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "room" : "pit");
  state.SetItemsProcessed(state.iterations() * kPasses);
}

// --check --passes 1000000 after the reading: a copy of the start state run ahead.
void ForecastMillionPasses(benchmark::State& state) {
  const Level level = ReadLevel(SampleLevel(state.range(0)));
  for (auto _ : state) {
    const Forecast forecast = ForecastLevel(level, kPasses);
    benchmark::DoNotOptimize(forecast.Enemy().Cell);
  }
  Label(state);
}
BENCHMARK(ForecastMillionPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Yardstick: the same passes as --headless --passes 1000000 makes them.
void HeadlessMillionPassesReference(benchmark::State& state) {
  for (auto _ : state) RunHeadless(state.range(0), kPasses);
  Label(state);
}
BENCHMARK(HeadlessMillionPassesReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Yardstick: a memcpy of the enemy object's bytes for every pass.
void EnemyCopyMillionReference(benchmark::State& state) {
  std::vector<unsigned char> from(sizeof(clsEnemy), 1), to(sizeof(clsEnemy));
  for (auto _ : state) {
    for (int64_t pass = 0; pass < kPasses; ++pass) {
      benchmark::DoNotOptimize(from.data());
      std::memcpy(to.data(), from.data(), to.size());
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
  }
  Label(state);
}
BENCHMARK(EnemyCopyMillionReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
