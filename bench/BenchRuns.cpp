#include "bench/BenchRuns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/run/Session.h"
#include "enemy/TileMap.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

std::filesystem::path SampleLevel(int64_t argument) {
  return std::filesystem::path(VANTLE_SOURCE_DIR) / "levels" / (argument == 0 ? "room" : "pit");
}

void RunHeadless(int64_t argument, int64_t passes, PassObserver* observer) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(argument));
  Session session(form, passes, false);
  if (observer) session.Observe(*observer);
  session.Run();
}

double BareMillionSeconds() {
  using Clock = std::chrono::steady_clock;
  static const double seconds = [] {
    const Level level = ReadLevel(SampleLevel(0));
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      clsEnemy enemy = level.Enemy;
      const Clock::time_point start = Clock::now();
      for (int64_t pass = 0; pass < 1000000; ++pass)
        benchmark::DoNotOptimize(EnemyPass(enemy, level.Map));
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
  }();
  return seconds;
}

std::vector<Pose> PosesOf(int64_t argument, size_t count) {
  PassWatcher watcher;
  watcher.KeepsPoses = true;
  RunHeadless(argument, static_cast<int64_t>(count), &watcher);
  return watcher.Poses;
}
