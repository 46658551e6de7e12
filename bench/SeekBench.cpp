// A window's way about its run: going to pass 1,000,000 (the passes run by the rules, undrawn,
// without sleeping, but for the last) and one step back from there (from the nearest checkpoint
// of the enemy, the live view's trail, and with argument 1 its overlay, forecast and status line,
// made again), beside a headless run of as many passes. Read the ratios off one run.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

namespace {

constexpr int64_t kFarPass = 1000000;

// A view of the run that does what the benchmark asks at the start and at the end of a pass.
class Steering final : public PassObserver {
 public:
  bool SeesEveryPass() const override { return true; }
  void StartedUp(const clsEnemy&) override {
    if (OnStart) std::exchange(OnStart, nullptr)();
  }
  void PassEnded(const PassReport& pass) override {
    if (pass.Playfield && OnShown) OnShown(pass.Pass);
  }
  bool StopsRun() const override { return Stop; }

  std::function<void()> OnStart;
  std::function<void(int64_t)> OnShown;  // a pass a seek ended on, drawn to be seen
  bool Stop = false;
};

// A window's session of levels/room, with the live view (its overlay on) on a screen that
// shows nothing; goes to the far pass, then does what steps asks, timed.
// With argument 1 the overlay and the status line are shown, and painted at the pass shown.
void WindowRun(benchmark::State& state, bool stepBack) {
  const bool overlay = state.range(0) == 1;
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(0));
  Session session(form, std::nullopt, true);
  LiveView view(*screen, session, SampleLevel(0), overlay);
  if (overlay) view.Pressed(KeyPress{Key::G});
  Steering steering;
  form.ObserveEnemy(&view);
  steering.OnStart = [&] {
    if (stepBack) state.PauseTiming();
    session.SeekTo(kFarPass);
  };
  steering.OnShown = [&](int64_t pass) {
    if (pass == kFarPass && stepBack) {
      state.ResumeTiming();
      session.SeekTo(kFarPass - 1);
      return;
    }
    steering.Stop = true;
  };
  session.Observe(view);
  session.Observe(steering);
  session.Run();
  if (session.PassesRun() != (stepBack ? kFarPass - 1 : kFarPass)) state.SkipWithError("missed");
}

void GoToAMillion(benchmark::State& state) {
  for (auto _ : state) WindowRun(state, false);
}
BENCHMARK(GoToAMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void OneStepBackFromAMillion(benchmark::State& state) {
  for (auto _ : state) WindowRun(state, true);
}
BENCHMARK(OneStepBackFromAMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void HeadlessMillion(benchmark::State& state) {
  for (auto _ : state) RunHeadless(0, kFarPass);
}
BENCHMARK(HeadlessMillion)->Unit(benchmark::kMillisecond);

}  // namespace
