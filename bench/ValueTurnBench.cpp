// What a turn of a value costs the window: the value written into the definition's bytes, the
// edited level read from them, the run started on it and its future worked out and drawn again.
// Turned 60 times a second (a wheel or a drag), it is to stay within 1 % of the time: read the
// ratio to the 16.7 ms frame off one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/edit/EditController.h"
#include "app/edit/LevelEditor.h"
#include "app/forecast/LiveForecast.h"
#include "app/run/Session.h"
#include "app/window/ForecastPainter.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "enemy/TileMap.h"
#include "platform/Screen.h"
#include "platform/WindowGeometry.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

namespace {

// levels/room's animation is its third start tag: <plonket>, <properties>, <animation>.
void TurnOfAValue(benchmark::State& state) {
  LevelEditor editor(std::filesystem::path(VANTLE_SOURCE_DIR) / "levels/room", [] {});
  editor.TakeLevel();
  const ValueAddress value{2, state.range(0) == 0 ? "delay" : "frames"};
  Layer layer = MakeLayer(kWindowInsideWidth, kPlainInsideHeight);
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
    LiveForecast ahead;
    ahead.StartFrom(level.Enemy, level.Map, 0);
    while (!ahead.Work(std::chrono::microseconds(1000000))) {
    }
    PaintForecast(layer, ahead.State(), 1);
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}
BENCHMARK(TurnOfAValue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Turns the value before each pass (or not), and stops the run after so many passes.
class Turner final : public PassObserver {
 public:
  bool SeesEveryPass() const override { return true; }
  void PassBegins(int64_t) override {
    if (Turn) Turn();
  }
  void PassEnded(const PassReport&) override { ++passes_; }
  bool StopsRun() const override { return passes_ >= Passes; }

  std::function<void()> Turn;
  int64_t Passes = 0;

 private:
  int64_t passes_ = 0;
};

// The same in the window's own parts, on a screen that shows nothing: the editor, its
// controller and the live view with the overlay and its forecast on, each turn starting the run
// again at the next pass, whose forecast is worked out in it. 1,000 passes of levels/room with
// a turn of delay before every one (argument 1) or none (0): the difference per pass is what a
// turn costs the window, beside the 16.7 ms frame it is to take at most 1 % of.
void WindowPassesTurning(benchmark::State& state) {
  constexpr int64_t kPasses = 1000;
  for (auto _ : state) {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, SampleLevel(0));
    Session session(form, std::nullopt, true);
    LiveView view(*screen, session, SampleLevel(0), true);
    view.Pressed(KeyPress{Key::G});
    LevelEditor editor(SampleLevel(0), [] {});
    EditController editing(*screen, session, view, editor);
    form.TakeLevelFrom([&editing] { return editing.TakeLevel(); });
    form.ObserveEnemy(&view);
    Turner turner;
    turner.Passes = kPasses;
    bool up = true;
    if (state.range(0) == 1) {
      turner.Turn = [&] {
        editing.TurnValue(ValueAddress{2, "delay"}, up ? 1 : -1);
        up = !up;
      };
    }
    session.Observe(view);
    session.Observe(editing);
    session.Observe(turner);
    session.Run();
  }
  // Seconds per pass, shown with an SI prefix (u: microseconds).
  state.counters["per_pass"] = benchmark::Counter(
      kPasses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WindowPassesTurning)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Yardstick: a frame of a 60 Hz display, the time between two turns.
void FrameReference(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16667));
}
BENCHMARK(FrameReference)->Unit(benchmark::kMicrosecond)->Iterations(30);

// Held at pass `at`, a value turned again and again: each turn starts the run again in the
// edited level and runs it on to the pass shown, as a designer who stepped there to look at it
// sees it. 40 turns of delay in levels/room, each waited for until the window shows the pass
// again; at pass 0 (the yardstick) a turn runs no pass at all. The figure is a turn's time.
class HeldTurner final : public PassObserver {
 public:
  bool SeesEveryPass() const override { return true; }
  bool SkipsPassesUnseen() const override { return true; }
  void StartedUp(const StartUpReport&) override {
    if (At == 0) Reached();
  }
  void PassEnded(const PassReport& pass) override {
    if (pass.Pass == At) Reached();
  }
  bool StopsRun() const override { return turns_ > Turns; }

  int64_t At = 0;
  int32_t Turns = 0;
  std::function<void()> Hold, Turn;

 private:
  void Reached() {
    if (turns_++ == 0) Hold();
    if (turns_ <= Turns) Turn();
  }
  int32_t turns_ = 0;
};

void TurnAtAPass(benchmark::State& state) {
  constexpr int32_t kTurns = 40;
  for (auto _ : state) {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, SampleLevel(0));
    Session session(form, std::nullopt, true);
    LiveView view(*screen, session, SampleLevel(0), true);
    LevelEditor editor(SampleLevel(0), [] {});
    EditController editing(*screen, session, view, editor);
    form.TakeLevelFrom([&editing] { return editing.TakeLevel(); });
    form.ObserveEnemy(&view);
    HeldTurner turner;
    turner.At = state.range(0);
    turner.Turns = kTurns;
    bool up = true;
    turner.Hold = [&] { session.SeekTo(turner.At); };
    turner.Turn = [&] {
      editing.TurnValue(ValueAddress{2, "delay"}, up ? 1 : -1);
      up = !up;
    };
    session.Observe(view);
    session.Observe(editing);
    session.Observe(turner);
    session.Run();
  }
  state.counters["per_turn"] = benchmark::Counter(
      kTurns, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(TurnAtAPass)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
