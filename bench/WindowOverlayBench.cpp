// What the overlay (G: grid, looks, trail, forecast and the status line) costs a real window at
// each scale: levels/room in the SDL window on an Xvfb of the benchmark's own, big enough for
// the window at scale 8, its passes paced as a run paces them. Each iteration runs passes with
// nothing over the playfield, then as many with G on, in the same window; the work of a pass
// (all but its sleep, the X server's drawing included, since the window waits for it) and the
// pass period are counted apart for the two. Read the ratios: period_ratio is the pass period
// with the overlay over that without, work_share what the overlay adds as a share of a plain
// pass period.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "bench/ForwardingScreen.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "tests/XDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

// Passes of each half of an iteration, and the first passes of a half that are not counted:
// the layer drawn and sent whole once when G is pressed.
constexpr int64_t kPassesEach = 300;
constexpr int64_t kSettling = 10;

// The X server of every window of this benchmark: scale 8 makes a window of 2608 x 2984.
const XServer& Server() {
  static const XServer server("2700x3000x24");
  static const bool pointed = setenv("DISPLAY", server.Name().c_str(), 1) == 0;
  (void)pointed;
  return server;
}

// What a part of the run cost: its passes, their work and their whole periods.
struct Tally {
  int64_t Passes = 0;
  double WorkSeconds = 0;
  double PeriodSeconds = 0;
};

// The real window, with the work between two sleeps and the period from one sleep's end to the
// next's timed into the tally it is pointed at.
class TimedScreen final : public ForwardingScreen {
 public:
  explicit TimedScreen(int32_t scale) : ForwardingScreen(MakeWindowScreen(WindowOptions{scale})) {}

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
  }

 private:
  std::optional<Clock::time_point> awake_;
  std::optional<Clock::time_point> lastAsleep_;
};

// Points the screen's timing at the tally of the half the run is in, and presses G between the
// halves.
class Halves final : public PassObserver {
 public:
  Halves(TimedScreen& screen, LiveView& view, Tally& plain, Tally& overlay)
      : screen_(screen), view_(view), plain_(plain), overlay_(overlay) {}

  void PassEnded(const PassReport& pass) override {
    if (pass.Pass == kPassesEach) view_.Pressed(KeyPress{Key::G});
    const bool counted = pass.Pass % kPassesEach >= kSettling;
    screen_.Into = !counted ? nullptr : pass.Pass < kPassesEach ? &plain_ : &overlay_;
  }

 private:
  TimedScreen& screen_;
  LiveView& view_;
  Tally& plain_;
  Tally& overlay_;
};

void OverlayAtScale(benchmark::State& state) {
  Server();
  TimedScreen screen(static_cast<int32_t>(state.range(0)));
  Tally plain, overlay;
  for (auto _ : state) {
    Form1 form(screen, SampleLevel(0));
    Session session(form, 2 * kPassesEach, true);
    LiveView view(screen, session, SampleLevel(0), false);
    form.ObserveEnemy(&view);
    Halves halves(screen, view, plain, overlay);
    session.Observe(view);
    session.Observe(halves);
    session.Run();
    screen.Into = nullptr;
    // The next iteration begins with nothing over the playfield, as this one did: the window
    // forgets the layer of the view that ends here.
    screen.ShowLayer(nullptr);
  }
  const auto perPass = [](double seconds, const Tally& tally) {
    return seconds / static_cast<double>(tally.Passes);
  };
  const double plainPeriod = perPass(plain.PeriodSeconds, plain);
  const double overlayPeriod = perPass(overlay.PeriodSeconds, overlay);
  state.counters["plain_work_us"] = perPass(plain.WorkSeconds, plain) * 1e6;
  state.counters["overlay_work_us"] = perPass(overlay.WorkSeconds, overlay) * 1e6;
  state.counters["plain_period_ms"] = plainPeriod * 1e3;
  state.counters["period_ratio"] = overlayPeriod / plainPeriod;
  state.counters["work_share_pct"] =
      (perPass(overlay.WorkSeconds, overlay) - perPass(plain.WorkSeconds, plain)) / plainPeriod *
      100;
}
BENCHMARK(OverlayAtScale)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
