// A window's way about its run: going to pass 1,000,000 (the passes run by the rules, undrawn,
// without sleeping, but for the last) and one step back from there (from the nearest checkpoint
// of the enemy, the live view's trail, and with argument 1 its overlay, forecast and status line,
// made again), beside a headless run of as many passes. Read the ratios off one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

namespace {

constexpr int64_t kFarPass = 1000000;

// A window's session of levels/room with its live view on a screen that shows nothing, its
// overlay on with argument 1, going to the far pass from its start.
struct RoomWindow {
  explicit RoomWindow(const benchmark::State& state)
      : view(*screen, session, SampleLevel(0), state.range(0) == 1) {
    if (state.range(0) == 1) view.Pressed(KeyPress{Key::G});
    form.ObserveEnemy(&view);
    steering.OnStart = [this] { session.SeekTo(kFarPass); };
  }
  void Run() {
    session.Observe(view);
    session.Observe(steering);
    session.Run();
  }

  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form{*screen, SampleLevel(0)};
  Session session{form, std::nullopt, true};
  LiveView view;
  Steering steering;
};

// Goes to the far pass, then, when stepBack, one pass back from there. The
// seconds from the far pass shown to the pass before it shown: the work of one step back, not
// the making of the window nor its end.
// With argument 1 the overlay and the status line are shown, and painted at the pass shown.
double WindowRun(benchmark::State& state, bool stepBack) {
  RoomWindow window(state);
  LiveView& view = window.view;
  Steering& steering = window.steering;
  using Clock = std::chrono::steady_clock;
  Clock::time_point stepped;
  double seconds = 0;
  steering.OnShown = [&](int64_t pass) {
    if (pass == kFarPass && stepBack) {
      stepped = Clock::now();
      view.Pressed(KeyPress{Key::Left});
      return;
    }
    if (stepBack) seconds = std::chrono::duration<double>(Clock::now() - stepped).count();
    steering.Stop = true;
  };
  window.Run();
  if (window.session.PassesRun() != (stepBack ? kFarPass - 1 : kFarPass))
    state.SkipWithError("missed");
  return seconds;
}

void GoToAMillion(benchmark::State& state) {
  for (auto _ : state) WindowRun(state, false);
}
BENCHMARK(GoToAMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void OneStepBackFromAMillion(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(WindowRun(state, true));
}
BENCHMARK(OneStepBackFromAMillion)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Step after step back from pass 1,000,000, as Left held down goes: each lands at another
// distance from its checkpoint, so the mean is that of a step back anywhere.
void StepsBackFromAMillion(benchmark::State& state) {
  RoomWindow window(state);
  window.steering.OnShown = [&](int64_t) {
    if (state.KeepRunning()) {
      window.view.Pressed(KeyPress{Key::Left});
    } else {
      window.steering.Stop = true;
    }
  };
  window.Run();
}
BENCHMARK(StepsBackFromAMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void HeadlessMillion(benchmark::State& state) {
  for (auto _ : state) RunHeadless(0, kFarPass);
}
BENCHMARK(HeadlessMillion)->Unit(benchmark::kMillisecond);

}  // namespace
