#pragma once

// What the real-window benchmarks share: the X server their windows open on, and a window whose
// passes are timed.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/ForwardingScreen.h"
#include "platform/Screen.h"
#include "tests/XDisplay.h"

// The X server of every window of these benchmarks: at scale 8 the window with the panel is
// 5168 x 2984.
inline const XServer& Server() {
  static const XServer server("5200x3000x24");
  static const bool pointed = setenv("DISPLAY", server.Name().c_str(), 1) == 0;
  (void)pointed;
  return server;
}

// What a part of the run cost: its passes, their work, their whole periods, and how much
// later than asked their sleeps ended (the window draws what it shows in them).
struct Tally {
  int64_t Passes = 0;
  double WorkSeconds = 0;
  double PeriodSeconds = 0;
  double LateSeconds = 0;

  double Work() const { return WorkSeconds / static_cast<double>(Passes); }
  double Period() const { return PeriodSeconds / static_cast<double>(Passes); }
  double Late() const { return LateSeconds / static_cast<double>(Passes); }
};

// The real window, with the work between two sleeps and the period from one sleep's end to the
// next's timed into the tally it is pointed at.
class TimedScreen final : public ForwardingScreen {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TimedScreen(int32_t scale, bool panel = false)
      : ForwardingScreen(MakeWindowScreen(WindowOptions{scale, panel})) {}

  Tally* Into = nullptr;

  void Sleep(int32_t milliseconds) override {
    const Clock::time_point asleep = Clock::now();
    if (Into && awake_) {
      ++Into->Passes;
      Into->WorkSeconds += std::chrono::duration<double>(asleep - *awake_).count();
      Into->PeriodSeconds += std::chrono::duration<double>(asleep - *lastAsleep_).count();
    }
    lastAsleep_ = asleep;
    ForwardingScreen::Sleep(milliseconds);
    awake_ = Clock::now();
    if (Into) {
      const double slept = std::chrono::duration<double>(*awake_ - asleep).count();
      Into->LateSeconds += std::max(0.0, slept - milliseconds / 1000.0);
    }
  }

 private:
  std::optional<Clock::time_point> awake_;
  std::optional<Clock::time_point> lastAsleep_;
};

// The scales a window benchmark runs at, from the smallest to the largest.
inline void AtEveryScale(benchmark::internal::Benchmark* benchmark) {
  for (const int64_t scale : {1, 2, 3, 4, 8}) benchmark->Arg(scale);
}

// The figures of passes with something shown (its name, as "overlay" or "panel") against plain
// ones: the work of a pass of each, the plain pass period, the pass period with it over that
// without, and what it adds to the work and to the sleeps' lateness, each as a share of a plain
// pass period.
inline void CountAgainstPlain(benchmark::State& state, const Tally& plain, const Tally& shown,
                              const std::string& name) {
  state.counters["plain_work_us"] = plain.Work() * 1e6;
  state.counters[name + "_work_us"] = shown.Work() * 1e6;
  state.counters["plain_period_ms"] = plain.Period() * 1e3;
  state.counters["period_ratio"] = shown.Period() / plain.Period();
  state.counters["work_share_pct"] = (shown.Work() - plain.Work()) / plain.Period() * 100;
  state.counters["late_share_pct"] = (shown.Late() - plain.Late()) / plain.Period() * 100;
}
