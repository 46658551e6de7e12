// The timeline's way about a run of levels/room in a window (the live view with its status
// line, and so its timeline, and the breakpoints, none set, on a screen that shows nothing), each
// beside the yardstick of the bare rules of a million passes in the same run (counter x_bare: the
// time as a multiple of it):
// - a click on the timeline at pass 1,000,000 from pass 2, over passes the run has reached (the
//   nearest checkpoint of the enemy, then the rules) and, with the timeline reaching a million
//   passes ahead, over passes it has not (the rules, each pass once, as a run makes it);
// - a drag over the whole timeline of a run that reached pass 1,000,000, 64 moves, each shown
//   before the next (the time is per move);
// - the strip painted, as a running window does 25 times a second, without and with the
//   timeline (argument 0, 1), and with the timeline numbering its ends and a pass under the
//   pointer (2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/run/EnemyObserverList.h"
#include "app/run/Session.h"
#include "app/window/Breakpoints.h"
#include "app/window/LiveView.h"
#include "app/window/OverlayPainter.h"
#include "app/window/TimelineScale.h"
#include "bench/BenchRuns.h"
#include "enemy/TileMap.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

namespace {

constexpr int64_t kFarPass = 1000000;
constexpr int32_t kRow = kTimelineTop + 4;  // a row of the timeline, at scale 1
using Clock = std::chrono::steady_clock;

// A window's run of the room with its timeline, reaching so far first (untimed) and then held
// at pass 2, or held at its start; the timeline reaching so far ahead.
struct TimelineRun {
  int64_t Reached = 0;
  int64_t Ahead = LiveForecast::kDefaultPasses;
};

// The passes a series of mouse events on the timeline goes to, and the events themselves.
struct Gesture {
  std::vector<MouseEvent> Events;
  std::vector<int64_t> Passes;  // the pass each event but the release goes to
};

// The seconds from each event of the gesture (but the release) to the picture of its pass.
double TimeGesture(const TimelineRun& run, const std::function<Gesture(const LiveView&)>& make) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(0));
  Session session(form, std::nullopt, true);
  LiveView view(*screen, session, SampleLevel(0), true);
  view.ForecastPasses(run.Ahead);
  // The breakpoints a window has, with none set, hearing the enemy beside the view.
  Breakpoints breakpoints(
      session, {}, 1, [](std::string) {}, [](std::vector<Coord>) {});
  EnemyObserverList listeners;
  listeners.Add(view);
  listeners.Add(breakpoints);
  form.ObserveEnemy(&listeners);
  Steering scrubber;
  Gesture gesture;
  size_t next = 0;
  Clock::time_point start;
  double seconds = 0;
  const auto act = [&] {
    start = Clock::now();
    // A press and each move, one at a time, each shown before the next.
    view.Mouse(gesture.Events[next]);
    if (next + 2 == gesture.Events.size()) view.Mouse(gesture.Events[next + 1]);  // the release
  };
  const auto begin = [&] {
    gesture = make(view);
    act();
  };
  scrubber.OnStart = [&] {
    if (run.Reached > 0) {
      session.SeekTo(run.Reached);
    } else {
      begin();
    }
  };
  scrubber.OnShown = [&](int64_t pass) {
    if (gesture.Events.empty()) {
      if (pass == run.Reached) session.SeekTo(2);
      if (pass == 2) begin();
      return;
    }
    if (pass != gesture.Passes[next]) return;
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (++next + 1 >= gesture.Events.size()) {
      scrubber.Stop = true;
      return;
    }
    act();
  };
  session.Observe(view);
  session.Observe(breakpoints);
  session.Observe(scrubber);
  session.Run();
  return seconds;
}

// A click at the column of pass 1,000,000.
Gesture ClickAtAMillion(const LiveView& view) {
  const TimelineScale across(1, view.TimelineLast());
  const int32_t x = across.XOf(kFarPass);
  using Kind = MouseEvent::Kind;
  return Gesture{{MouseEvent{Kind::Press, MouseEvent::Button::Left, x, kRow},
                  MouseEvent{Kind::Release, MouseEvent::Button::Left, x, kRow}},
                 {across.PassAt(x)}};
}

// A press at the left end and 64 moves to the right end.
Gesture DragAcross(const LiveView& view) {
  const TimelineScale across(1, view.TimelineLast());
  using Kind = MouseEvent::Kind;
  Gesture gesture;
  constexpr int32_t kMoves = 64;
  for (int32_t move = 0; move <= kMoves; ++move) {
    const int32_t x = across.Left() + (across.Right() - across.Left()) * move / kMoves;
    gesture.Events.push_back(
        MouseEvent{move == 0 ? Kind::Press : Kind::Move, MouseEvent::Button::Left, x, kRow});
    gesture.Passes.push_back(across.PassAt(x));
  }
  gesture.Events.push_back(
      MouseEvent{Kind::Release, MouseEvent::Button::Left, across.Right(), kRow});
  return gesture;
}

// The time of an iteration as a multiple of the yardstick's.
void Report(benchmark::State& state, double seconds) {
  state.counters["x_bare"] =
      benchmark::Counter(seconds / BareMillionSeconds(), benchmark::Counter::kAvgIterations);
}

void ClickToAMillionReached(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimeGesture(TimelineRun{kFarPass + 5000}, ClickAtAMillion);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Report(state, total);
}
// Each iteration first runs the million passes it goes back over: a few iterations will do.
BENCHMARK(ClickToAMillionReached)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void ClickToAMillionAhead(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimeGesture(TimelineRun{0, kFarPass + 5000}, ClickAtAMillion);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Report(state, total);
}
BENCHMARK(ClickToAMillionAhead)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void DragOverAMillionReached(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimeGesture(TimelineRun{kFarPass}, DragAcross) / 65;
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Report(state, total);
}
BENCHMARK(DragOverAMillionReached)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The strip of a running window at scale 2, at pass 400,000 of a run that reached it.
void PaintStrip(benchmark::State& state) {
  const Level level = ReadLevel(SampleLevel(0));
  const TimelineMarks marks(level.Enemy, level.Map);
  OverlayPainter painter(2);
  const bool numbered = state.range(0) == 2;
  Layer layer = painter.MakeWindowLayer(WindowLayout{false, numbered});
  LiveState shown;
  shown.StatusShown = true;
  shown.HasPass = true;
  shown.Pass = 400000;
  shown.LastDecision = "pass 399998: if 1 looks at the cell ahead, cell 67 (column 7, row 7)";
  if (state.range(0) >= 1) shown.Timeline = TimelineView{403000, 400000, 400000, &marks, numbered};
  if (numbered) shown.Timeline.Pointed = 250000;
  for (auto _ : state) benchmark::DoNotOptimize(painter.Paint(layer, shown));
}
BENCHMARK(PaintStrip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
