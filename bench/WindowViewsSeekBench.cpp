// Presses on the timeline of a real window with every view on (G and O: the overlay with its
// forecast, the ghosts), beside the same presses with every view off but the status line and
// its timeline, by turns in the same window, so that both meet the machine alike. A press's
// work runs from the press to the end of the look at the window that puts the pass it went to
// on the screen with its layer, less the time slept meanwhile: the passes run to get there, the
// landing's forecast and ghosts, the drawing. The presses go back and forth across the whole
// timeline. Cases: levels/room as it opens; room forecasting a million passes ahead
// (--ahead 1000000); examples/faraway with a ghost at every pass as well (--ghosts 1). Read
// on_ms (the slowest press with the views on), off_ms (the same with them off) and on_ratio,
// the one over the other, and x_bare, on_ms as a multiple of the bare rules of a million
// passes; each shown with its median too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "app/window/TimelineScale.h"
#include "bench/BenchRuns.h"
#include "bench/WindowTiming.h"
#include "playfield/Form1.h"

namespace {

using Clock = std::chrono::steady_clock;

// The presses of a run with the views off and on by turns, at these places along the
// timeline, in thousandths of its width.
constexpr int32_t kPlaces[] = {700, 150, 950, 400, 50, 850, 300, 600, 200, 999};
constexpr int kRounds = 2;  // each place is pressed this often with the views on, and off

struct Setting {
  std::filesystem::path Level;
  std::optional<int64_t> Ahead;
  std::optional<int64_t> Ghosts;
};

Setting SettingOf(int64_t argument) {
  const std::filesystem::path faraway =
      std::filesystem::path(VANTLE_SOURCE_DIR) / "examples" / "faraway";
  switch (argument) {
    case 0:
      return Setting{SampleLevel(0), std::nullopt, std::nullopt};
    case 1:
      return Setting{SampleLevel(0), 1000000, std::nullopt};
    default:
      return Setting{faraway, 1000000, 1};
  }
}

// The real window, with the time slept (the sleeps' own work left out) counted.
class SleepCountingScreen final : public ForwardingScreen {
 public:
  SleepCountingScreen() : ForwardingScreen(MakeWindowScreen(WindowOptions{1})) {}

  double Slept = 0;  // seconds
  std::function<void()> AfterPump;

  void Sleep(int32_t milliseconds) override {
    const Clock::time_point start = Clock::now();
    work_ = 0;
    ForwardingScreen::Sleep(milliseconds);
    Slept += std::chrono::duration<double>(Clock::now() - start).count() - work_;
  }
  bool DoInSleep(SleepWork work) override {
    if (!work) return ForwardingScreen::DoInSleep(nullptr);
    return ForwardingScreen::DoInSleep([this, work = std::move(work)] {
      const Clock::time_point start = Clock::now();
      work();
      work_ += std::chrono::duration<double>(Clock::now() - start).count();
    });
  }
  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    ForwardingScreen::PumpEvents(picMain, onUnload);
    if (AfterPump) AfterPump();
  }

 private:
  double work_ = 0;
};

// Presses on the timeline, one after another as each lands, and times them.
class Presser final : public PassObserver {
 public:
  Presser(SleepCountingScreen& screen, Session& session, LiveView& view)
      : screen_(screen), session_(session), view_(view) {
    screen_.AfterPump = [this] { Pumped(); };
  }

  std::vector<double> Off, On;  // the work of each press, in seconds

  bool SeesEveryPass() const override { return true; }
  bool SkipsPassesUnseen() const override { return true; }
  void SkipsTo(int64_t, const StartUpReport&) override {}
  void StartedUp(const StartUpReport&) override {
    if (!started_) session_.SeekTo(2);
    started_ = true;
  }
  void PassEnded(const PassReport& pass) override {
    if (pass.Playfield && pass.Pass == target_) landed_ = true;
  }
  bool StopsRun() const override { return done_; }

 private:
  // The look at the window after the sleep that drew the layer of the pass landed on ends the
  // press; the next one follows.
  void Pumped() {
    if (landed_ && sleptSince_) {
      const double work =
          std::chrono::duration<double>(Clock::now() - pressed_).count() - (screen_.Slept - slept_);
      (viewsOn_ ? On : Off).push_back(work);
      landed_ = false;
      Press();
      return;
    }
    if (landed_) sleptSince_ = screen_.Slept > sleptAtLanding_;
    if (landed_ && !sleptSince_) sleptAtLanding_ = screen_.Slept;
    if (target_ == 0 && session_.PassShown() == 2 && !session_.Seeking()) Press();
  }

  void Press() {
    const size_t count = std::size(kPlaces);
    if (next_ == count * 2 * kRounds) {
      done_ = true;
      session_.TogglePause();  // the stop is heard at the end of the next pass
      return;
    }
    // Views on for every other round of the places, off for the others.
    const bool on = (next_ / count) % 2 == 1;
    if (on != viewsOn_) {
      view_.Pressed(KeyPress{Key::G});
      view_.Pressed(KeyPress{Key::O});
      viewsOn_ = on;
    }
    const TimelineScale across(1, view_.TimelineLast());
    const int32_t x =
        across.Left() + (across.Right() - across.Left()) * kPlaces[next_ % count] / 1000;
    const int32_t y = kTimelineTop + 4;
    ++next_;
    target_ = across.PassAt(x);
    if (target_ == session_.PassShown()) target_ = across.PassAt(x + 1);
    sleptSince_ = false;
    sleptAtLanding_ = 0;
    slept_ = screen_.Slept;
    pressed_ = Clock::now();
    view_.Mouse(MouseEvent{MouseEvent::Kind::Press, MouseEvent::Button::Left, x, y});
    view_.Mouse(MouseEvent{MouseEvent::Kind::Release, MouseEvent::Button::Left, x, y});
  }

  SleepCountingScreen& screen_;
  Session& session_;
  LiveView& view_;
  bool started_ = false;
  bool done_ = false;
  bool viewsOn_ = false;
  size_t next_ = 0;
  int64_t target_ = 0;
  bool landed_ = false;
  bool sleptSince_ = false;
  double sleptAtLanding_ = 0;
  double slept_ = 0;
  Clock::time_point pressed_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PressOnTheTimelineWithEveryView(benchmark::State& state) {
  Server();
  const Setting setting = SettingOf(state.range(0));
  std::vector<double> off, on;
  for (auto _ : state) {
    SleepCountingScreen screen;
    Form1 form(screen, setting.Level);
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, setting.Level, true);
    if (setting.Ahead) view.ForecastPasses(*setting.Ahead);
    if (setting.Ghosts) view.GhostSpacing(*setting.Ghosts);
    view.TakeSprites(form.picPlonket);
    form.ObserveEnemy(&view);
    Presser presser(screen, session, view);
    session.Observe(view);
    session.Observe(presser);
    session.Run();
    off.insert(off.end(), presser.Off.begin(), presser.Off.end());
    on.insert(on.end(), presser.On.begin(), presser.On.end());
  }
  if (off.empty() || on.empty()) {
    state.SkipWithError("no press landed");
    return;
  }
  const double onMost = *std::max_element(on.begin(), on.end());
  const double offMost = *std::max_element(off.begin(), off.end());
  state.counters["on_ms"] = onMost * 1e3;
  state.counters["off_ms"] = offMost * 1e3;
  state.counters["on_ratio"] = onMost / offMost;
  state.counters["on_median_ms"] = Median(on) * 1e3;
  state.counters["off_median_ms"] = Median(off) * 1e3;
  state.counters["median_ratio"] = Median(on) / Median(off);
  state.counters["x_bare"] = onMost / BareMillionSeconds();
}
BENCHMARK(PressOnTheTimelineWithEveryView)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The running window with every view on against the same window with them off, by turns in
// blocks of passes, as the overlay benchmark takes them: period_ratio is the pass period with
// the views over that without (1 is the full pace), work_share what they add to a pass as a
// share of a plain pass period. The same cases as the presses above.
constexpr int64_t kBlockPasses = 60;
constexpr int64_t kBlocks = 10;
constexpr int64_t kSettling = 20;  // the views shown afresh, the forecast made from there

class ViewBlocks final : public PassObserver {
 public:
  ViewBlocks(TimedScreen& screen, LiveView& view, Tally& off, Tally& on)
      : screen_(screen), view_(view), off_(off), on_(on) {}

  void PassEnded(const PassReport& pass) override {
    if (pass.Pass % kBlockPasses == 0) {
      view_.Pressed(KeyPress{Key::G});
      view_.Pressed(KeyPress{Key::O});
    }
    const int64_t block = pass.Pass / kBlockPasses;
    const bool counted = pass.Pass % kBlockPasses >= kSettling && block < kBlocks;
    screen_.Into = !counted ? nullptr : block % 2 == 1 ? &on_ : &off_;
  }

 private:
  TimedScreen& screen_;
  LiveView& view_;
  Tally& off_;
  Tally& on_;
};

void RunWithEveryView(benchmark::State& state) {
  Server();
  const Setting setting = SettingOf(state.range(0));
  TimedScreen screen(1);
  Tally off, on;
  for (auto _ : state) {
    Form1 form(screen, setting.Level);
    Session session(form, kBlocks * kBlockPasses, true);
    LiveView view(screen, session, setting.Level, true);
    if (setting.Ahead) view.ForecastPasses(*setting.Ahead);
    if (setting.Ghosts) view.GhostSpacing(*setting.Ghosts);
    view.TakeSprites(form.picPlonket);
    form.ObserveEnemy(&view);
    ViewBlocks blocks(screen, view, off, on);
    session.Observe(view);
    session.Observe(blocks);
    session.Run();
    screen.Into = nullptr;
    screen.ShowLayer(nullptr);
  }
  CountAgainstPlain(state, off, on, "views");
}
BENCHMARK(RunWithEveryView)->Arg(0)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
