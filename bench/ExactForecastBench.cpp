// The exact forecast (--check and --dump without --passes) of each sample level and of the
// longest future we could build, beside a headless run of as many passes as the forecast ran
// before its first repeat, and beside the bounded forecast of those passes. Argument: the
// level, 0 to 5 (room, pit, still, beyond, faraway, longest).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "app/run/Session.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

namespace {

const char* const kLevels[] = {"room", "pit", "still", "beyond", "faraway", "longest"};

// The longest future we could build: pacing from column 1 of row 1 to column 79, far past
// the right edge (the cell below it is index 89, the one below that 99, the last in the map),
// turning at the cell of value 2 at index 80 and at index 0, while frames 0 to 992 take 32767
// passes each, the longest animation round that does not fault.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::filesystem::path LongestLevel() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantle-bench-longest";
  std::filesystem::create_directories(dir);
  std::string map;
  for (int index = 1; index <= 100; ++index) {
    map += index == 80 ? "2" : "1";
    map += index % 10 == 0 ? "\n" : ",";
  }
  Write(dir / "map.txt", map);
  Write(dir / "plonket.xml",
        "<plonket><properties Gravity=\"True\" XValue=\"2\" YValue=\"1\" "
        "Direction=\"Left\"/><animation frames=\"994\" delay=\"32767\"/><nextBlock>"
        "<if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"1\"><setDirection "
        "XValue=\"Reverse\" YValue=\"0\"/></if></nextBlock></plonket>");
  return dir;
}

std::filesystem::path LevelDir(int64_t argument) {
  if (argument == 5) return LongestLevel();
  // The levels made to show a trouble are examples, not sample levels.
  const std::string_view name = kLevels[argument];
  const char* folder = name == "faraway" || name == "beyond" ? "examples" : "levels";
  return std::filesystem::path(VANTLE_SOURCE_DIR) / folder / kLevels[argument];
}

// The passes the exact forecast runs for real before its first repeat, or up to its fault.
int64_t PassesRun(int64_t argument) {
  return ExactForecastLevel(ReadLevel(LevelDir(argument))).PassesRun();
}

void Label(benchmark::State& state, int64_t passes) {
  state.SetLabel(std::string(kLevels[state.range(0)]) + ", " + std::to_string(passes) +
                 " passes run");
}

// --check without --passes after the reading: the whole future.
void ExactForecastOfALevel(benchmark::State& state) {
  const Level level = ReadLevel(LevelDir(state.range(0)));
  int64_t passes = 0;
  for (auto _ : state) {
    const ExactForecast forecast = ExactForecastLevel(level);
    passes = forecast.PassesRun();
    benchmark::DoNotOptimize(forecast.FaultPass());
  }
  Label(state, passes);
}
BENCHMARK(ExactForecastOfALevel)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Yardstick: the bounded forecast of as many passes.
void BoundedForecastReference(benchmark::State& state) {
  const Level level = ReadLevel(LevelDir(state.range(0)));
  const int64_t passes = PassesRun(state.range(0));
  for (auto _ : state) {
    const Forecast forecast = ForecastLevel(level, passes);
    benchmark::DoNotOptimize(forecast.Enemy().Cell);
  }
  Label(state, passes);
}
BENCHMARK(BoundedForecastReference)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Yardstick: a headless run of as many passes, as --headless --passes N makes it.
void HeadlessRunReference(benchmark::State& state) {
  const std::filesystem::path dir = LevelDir(state.range(0));
  const int64_t passes = PassesRun(state.range(0));
  for (auto _ : state) {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, dir);
    Session session(form, passes, false);
    try {
      session.Run();
    } catch (const std::exception&) {
      // a level that stops does so at its last pass, as forecast
    }
  }
  Label(state, passes);
}
BENCHMARK(HeadlessRunReference)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
