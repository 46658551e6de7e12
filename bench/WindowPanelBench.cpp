// What the inspector panel costs a real window at each scale: levels/room in the SDL window on an
// Xvfb of the benchmark's own, its passes paced as a run paces them. Each iteration runs passes
// in a plain window, then as many in a window with the panel (as --panel opens it), each window
// made for its half and closed after it; the work of a pass (all but its sleep, the X server's
// drawing included, since the window waits for it) and the pass period are counted apart for
// the two. Read the ratios: period_ratio is the pass period with the panel over that without,
// work_share what the panel adds as a share of a plain pass period. The panel is drawn and sent
// in the sleep after a pass shown: late_share is what the sleeps ending later than asked add, in
// the same share (the period holds both).
#include <benchmark/benchmark.h>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "bench/WindowTiming.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

namespace {

// Passes of each half of an iteration, and the first passes of a half that are not counted:
// the window shown and drawn whole, and the decision log filling up.
constexpr int64_t kPassesEach = 400;
constexpr int64_t kSettling = 20;

// Points the screen's timing at the half's tally once the half has settled.
class Counting final : public PassObserver {
 public:
  Counting(TimedScreen& screen, Tally& tally) : screen_(screen), tally_(tally) {}

  void PassEnded(const PassReport& pass) override {
    screen_.Into = pass.Pass >= kSettling ? &tally_ : nullptr;
  }

 private:
  TimedScreen& screen_;
  Tally& tally_;
};

// One half: a window of its own, with the panel or without, its passes run and counted.
void RunHalf(int32_t scale, bool panel, Tally& tally) {
  TimedScreen screen(scale, panel);
  Form1 form(screen, SampleLevel(0));
  Session session(form, kPassesEach, true);
  LiveView view(screen, session, SampleLevel(0), false);
  if (panel) view.OpenPanel();
  form.ObserveEnemy(&view);
  Counting counting(screen, tally);
  session.Observe(view);
  session.Observe(counting);
  session.Run();
  screen.Into = nullptr;
}

void PanelAtScale(benchmark::State& state) {
  Server();
  const auto scale = static_cast<int32_t>(state.range(0));
  Tally plain, panel;
  for (auto _ : state) {
    RunHalf(scale, false, plain);
    RunHalf(scale, true, panel);
  }
  CountAgainstPlain(state, plain, panel, "panel");
}
BENCHMARK(PanelAtScale)->Apply(AtEveryScale)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
