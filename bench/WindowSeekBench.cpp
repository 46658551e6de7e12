// A click on the timeline of a real window, from the click taken to the picture of the pass it
// goes to on the screen: levels/room in the SDL window (scale 1 and 2) on an Xvfb of the
// benchmark's own, with the status line and so the timeline, the breakpoints a window has (none
// set) and the timeline reaching a million passes ahead. The run is held at pass 2; the click
// goes to pass 1,000,000, which it has not reached: those passes run by the rules, and the
// picture comes to the screen at the next look at the window. Beside it, in the same run, the
// bare rules of a million passes (counter x_bare: the time as a multiple of theirs).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/run/EnemyObserverList.h"
#include "app/run/Session.h"
#include "app/window/Breakpoints.h"
#include "app/window/LiveView.h"
#include "app/window/TimelineScale.h"
#include "bench/BenchRuns.h"
#include "bench/ForwardingScreen.h"
#include "enemy/TileMap.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"
#include "tests/XDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kFarPass = 1000000;

// The real window; once told the pass gone to is drawn, the end of its next look at the window
// (where the picture is put on the screen) is the end of the time, and the window is closed.
class ShowingScreen final : public ForwardingScreen {
 public:
  explicit ShowingScreen(int32_t scale)
      : ForwardingScreen(MakeWindowScreen(WindowOptions{scale})) {}

  bool Drawn = false;
  std::optional<Clock::time_point> Shown;

  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    ForwardingScreen::PumpEvents(picMain, onUnload);
    if (!Drawn || Shown) return;
    Shown = Clock::now();
    int16_t cancel = 0;
    onUnload(cancel);
  }
};

// The seconds from the click to the picture of the pass it goes to, the first of the timeline's
// column at pass 1,000,000, on the screen.
double ClickAndShow(int32_t scale) {
  static const XServer server("700x800x24");
  const char* before = getenv("DISPLAY");
  const std::string restore = before ? before : "";
  setenv("DISPLAY", server.Name().c_str(), 1);
  ShowingScreen screen(scale);
  Form1 form(screen, SampleLevel(0));
  Session session(form, std::nullopt, true);
  LiveView view(screen, session, SampleLevel(0), true);
  view.ForecastPasses(kFarPass + 5000);
  Breakpoints breakpoints(
      session, {}, scale, [](std::string) {}, [](std::vector<Coord>) {});
  EnemyObserverList listeners;
  listeners.Add(view);
  listeners.Add(breakpoints);
  form.ObserveEnemy(&listeners);
  Steering clicker;
  Clock::time_point clicked;
  int64_t target = 0;  // the first pass of the timeline's column at pass 1,000,000
  clicker.OnStart = [&] { session.SeekTo(2); };
  clicker.OnShown = [&](int64_t pass) {
    if (target > 0 && pass == target) {
      screen.Drawn = true;
      return;
    }
    if (pass != 2) return;
    const TimelineScale across(1, view.TimelineLast());
    target = across.PassAt(across.XOf(kFarPass));
    const int32_t x = across.XOf(kFarPass) * scale;
    const int32_t y = (kTimelineTop + 4) * scale;
    using Kind = MouseEvent::Kind;
    clicked = Clock::now();
    view.Mouse(MouseEvent{Kind::Press, MouseEvent::Button::Left, x, y});
    view.Mouse(MouseEvent{Kind::Release, MouseEvent::Button::Left, x, y});
  };
  session.Observe(view);
  session.Observe(breakpoints);
  session.Observe(clicker);
  session.Run();
  if (before) {
    setenv("DISPLAY", restore.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  if (!screen.Shown || target < kFarPass - 5000 || session.PassesRun() != target) return -1;
  return std::chrono::duration<double>(*screen.Shown - clicked).count();
}

void ClickToAMillionAheadInTheWindow(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = ClickAndShow(static_cast<int32_t>(state.range(0)));
    if (seconds < 0) {
      state.SkipWithError("the click did not bring the window to pass 1,000,000");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["x_bare"] =
      benchmark::Counter(total / BareMillionSeconds(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ClickToAMillionAheadInTheWindow)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
