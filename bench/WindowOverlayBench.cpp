// What the overlay (G: grid, looks, trail, forecast and the status line) costs a real window at
// each scale: levels/room in the SDL window on the window benchmarks' Xvfb (WindowTiming.h), its
// passes paced as a run paces them. Each iteration runs blocks of passes with nothing over the
// playfield and with G on by turns, in the same window, so that the two meet the machine alike
// however its speed wanders; the work of a pass (all but its sleep, the X server's drawing
// included, since the window waits for it) and the pass period are counted apart for the two. Read
// the ratios: period_ratio is the pass period with the overlay over that without, work_share what
// the overlay adds as a share of a plain pass period, and median_share the same in the middle pair
// of blocks. The layer of a pass shown is drawn in the sleep after it: late_share is what the
// sleeps ending later than asked add, in the same share (the period holds both).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "bench/WindowTiming.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

namespace {

// Passes of a block, blocks of an iteration (half of them with G on), and the first passes of
// a block that are not counted: the layer drawn and sent whole once when G is pressed, and the
// window drawn again without it once G is pressed again.
constexpr int64_t kBlockPasses = 50;
constexpr int64_t kBlocks = 12;
constexpr int64_t kSettling = 10;

// A block without the overlay and the block with it that follows.
struct BlockPair {
  Tally Plain;
  Tally Overlay;
};

// Points the screen's timing at the tally of the block the run is in, and presses G between
// two blocks.
class Blocks final : public PassObserver {
 public:
  Blocks(TimedScreen& screen, LiveView& view, std::vector<BlockPair>& pairs)
      : screen_(screen), view_(view), pairs_(pairs), first_(pairs.size()) {
    pairs_.resize(first_ + kBlocks / 2);
  }

  void PassEnded(const PassReport& pass) override {
    if (pass.Pass % kBlockPasses == 0) view_.Pressed(KeyPress{Key::G});
    const bool counted = pass.Pass % kBlockPasses >= kSettling;
    const auto block = static_cast<size_t>(pass.Pass / kBlockPasses);
    if (!counted || block >= static_cast<size_t>(kBlocks)) {
      screen_.Into = nullptr;
      return;
    }
    BlockPair& pair = pairs_[first_ + block / 2];
    screen_.Into = block % 2 == 1 ? &pair.Overlay : &pair.Plain;
  }

 private:
  TimedScreen& screen_;
  LiveView& view_;
  std::vector<BlockPair>& pairs_;
  size_t first_;  // this run's first pair
};

void OverlayAtScale(benchmark::State& state) {
  Server();
  TimedScreen screen(static_cast<int32_t>(state.range(0)));
  std::vector<BlockPair> pairs;
  for (auto _ : state) {
    Form1 form(screen, SampleLevel(0));
    Session session(form, kBlocks * kBlockPasses, true);
    LiveView view(screen, session, SampleLevel(0), false);
    form.ObserveEnemy(&view);
    Blocks blocks(screen, view, pairs);
    session.Observe(view);
    session.Observe(blocks);
    session.Run();
    screen.Into = nullptr;
    // The next iteration begins with nothing over the playfield, as this one did: the window
    // forgets the layer of the view that ends here.
    screen.ShowLayer(nullptr);
  }
  Tally plain, overlay;
  std::vector<double> added;  // what the overlay adds to a pass in each pair, in seconds
  for (const BlockPair& pair : pairs) {
    for (auto [into, from] : {std::pair{&plain, &pair.Plain}, std::pair{&overlay, &pair.Overlay}}) {
      into->Passes += from->Passes;
      into->WorkSeconds += from->WorkSeconds;
      into->PeriodSeconds += from->PeriodSeconds;
      into->LateSeconds += from->LateSeconds;
    }
    added.push_back(pair.Overlay.Work() - pair.Plain.Work());
  }
  std::sort(added.begin(), added.end());
  CountAgainstPlain(state, plain, overlay, "overlay");
  // Each pair meets the machine as it is then: the middle pair is the figure least moved by a
  // moment when the machine was slow.
  state.counters["median_share_pct"] = added[added.size() / 2] / plain.Period() * 100;
}
BENCHMARK(OverlayAtScale)->Apply(AtEveryScale)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
