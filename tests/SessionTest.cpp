// The owner of the frame loop: a seek, a restart and a hold are states of the one loop, carried
// out at the top of a pass, and a run brought to pass K is the run that got there by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "app/forecast/LiveForecast.h"
#include "app/record/ExplainLog.h"
#include "app/record/TraceExpectation.h"
#include "app/record/TraceRecorder.h"
#include "app/run/EnemyObserverList.h"
#include "app/run/Session.h"
#include "app/window/Breakpoints.h"
#include "app/window/LiveView.h"
#include "app/window/PanelRows.h"
#include "base/Fault.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "platform/WindowGeometry.h"
#include "playfield/Form1.h"
#include "tests/TestFiles.h"

namespace {

// The headless back end, counting the event pumps and keeping every sleep asked for.
class CountingScreen final : public Screen {
 public:
  void Show() override { ++Shows; }
  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    ++Pumps;
    Log += 'p';
    inner_->PumpEvents(picMain, onUnload);
    if (OnPump) OnPump();
    if (CloseAtPump && Pumps >= *CloseAtPump) {
      int16_t cancel = 0;
      onUnload(cancel);
    }
  }
  void Sleep(int32_t milliseconds) override {
    Sleeps.push_back(milliseconds);
    Log += 's';
  }
  bool DoInSleep(SleepWork) override { return false; }
  void ShowFault(const std::string&, Picture&) override {}
  void OnKey(KeyHandler) override {}
  void OnMouse(MouseHandler) override {}
  void SetCaption(const std::string&) override {}
  size_t Ask(const std::string&, const std::string&, const std::vector<std::string>&) override {
    return 0;
  }
  int32_t Scale() const override { return 1; }
  WindowLayout Layout() const override { return WindowLayout{}; }
  void ShowLayer(const Layer*) override {}
  void ShowPanel(const Layer*, int32_t, int32_t) override {}
  void SaveShown(const std::filesystem::path&) override {}

  int32_t Shows = 0;
  int64_t Pumps = 0;
  std::vector<int32_t> Sleeps;
  std::string Log;                     // 'p' for each pump, 's' for each sleep, in order
  std::optional<int64_t> CloseAtPump;  // the window is closed at that pump
  std::function<void()> OnPump;        // what the window's keys and clicks do at each pump

 private:
  std::unique_ptr<Screen> inner_ = MakeHeadlessScreen();
};

// What one completed pass left, and whether it was drawn.
struct Seen {
  int64_t Pass;
  Coord Cell, Offset, Direction;
  int16_t Frame;
  bool Drawn;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Keeps every completed pass and, at the pass given, does what the test asks of the session.
// It is a view of the run, which sees every pass again when the run goes back, unless told it
// is a file, which hears each pass once.
class Script final : public PassObserver {
 public:
  bool SeesEveryPass() const override { return !AFile; }
  void PassEnded(const PassReport& pass) override {
    const clsEnemy& e = pass.Enemy;
    Passes.push_back(
        {pass.Pass, e.Cell, e.Offset, e.Direction, pass.Where.Frame, pass.Playfield != nullptr});
    if (At && pass.Pass == At->first && !done_) {
      done_ = true;
      At->second();
    }
    if (EachPass) EachPass(pass.Pass);
    if (StopAfter && Passes.size() >= *StopAfter) stop_ = true;
  }
  void StartedUp(const StartUpReport& start) override {
    if (start.Enemy && OnStart) std::exchange(OnStart, nullptr)();
  }
  bool StopsRun() const override { return stop_; }
  void Restart() override { ++Restarts; }
  int64_t PassesRemembered() const override { return Remembers; }
  bool SkipsPassesUnseen() const override { return Skips; }
  void SkipsTo(int64_t pass, const StartUpReport& where) override {
    const clsEnemy& enemy = *where.Enemy;
    Landings.push_back({pass, enemy.Cell, enemy.Offset, enemy.Direction, 0, false});
    PassObserver::SkipsTo(pass, where);
  }

  std::optional<std::pair<int64_t, std::function<void()>>> At;
  std::optional<size_t> StopAfter;
  std::function<void()> OnStart;  // once, when the first start-up has read the level
  std::function<void(int64_t)> EachPass;
  std::vector<Seen> Passes;
  int32_t Restarts = 0;
  bool AFile = false;
  int64_t Remembers = 0;
  bool Skips = false;          // a view that shows the run only as it stands
  std::vector<Seen> Landings;  // where it was told the run stands after passes it skipped

 private:
  bool done_ = false;
  bool stop_ = false;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("map.txt", kPacingFloor);
    dir_.Write("plonket.xml", UsualPlonket(4, 5));
  }

  // The passes of a fresh headless run of the level as it is on disk.
  std::vector<Seen> FreshRun(int64_t passes) {
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, passes, false);
    Script script;
    session.Observe(script);
    session.Run();
    return script.Passes;
  }

  TempDir dir_;
};

// Works out the future in the middle of a run, as the window and its breakpoints do: of the
// run itself from where its enemy stands, over the run's map, and of another level with a map
// of its own. The present is only read.
class ForecastsAt final : public PassObserver {
 public:
  ForecastsAt(int64_t pass, const Session& session, const Level& other)
      : pass_(pass), session_(session), other_(other) {}
  void PassEnded(const PassReport& pass) override {
    if (pass.Pass != pass_) return;
    const TileMap mapBefore = session_.Map();
    Forecast ahead(pass.Enemy, session_.Map(), pass.Pass);
    ahead.RunTo(pass.Pass + 500);
    const ExactForecast future(pass.Enemy, session_.Map(), pass.Pass);
    LiveForecast live(300);
    live.StartFrom(pass.Enemy, session_.Map(), pass.Pass);
    live.Work(std::chrono::seconds(10));
    const Forecast otherAhead = ForecastLevel(other_, 500);
    const ExactForecast otherFuture = ExactForecastLevel(other_);
    Ran = ahead.LastPass() == pass.Pass + 500 && future.Round() && otherAhead.LastPass() > 0;
    MapKept = session_.Map() == mapBefore;
  }
  bool Ran = false;
  bool MapKept = false;

 private:
  int64_t pass_;
  const Session& session_;
  const Level& other_;
};

// Working out the future leaves the run as it found it: the passes after the forecasts are
// those of a run that made none, and the run's map is the one it had.
TEST_F(SessionTest, AForecastInTheMiddleOfARunLeavesTheRunAsItWas) {
  const std::vector<Seen> untouched = FreshRun(600);
  // A map with nothing under the run's floor: a run that came to read it would fall.
  const Level other =
      ReadLevel(LevelFiles{"map.txt", kFloorWithBlock, "plonket.xml", UsualPlonket(3, 2)});
  for (const int64_t at : {int64_t{1}, int64_t{150}, int64_t{333}}) {
    SCOPED_TRACE("forecasts after pass " + std::to_string(at));
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, 600, false);
    Script script;
    ForecastsAt forecasts(at, session, other);
    session.Observe(forecasts);
    session.Observe(script);
    session.Run();
    EXPECT_TRUE(forecasts.Ran);
    EXPECT_TRUE(forecasts.MapKept);
    EXPECT_EQ(script.Passes, untouched);
  }
}

// Each seek is asked for at the end of pass From and ends the run at the pass it brought it to.
TEST_F(SessionTest, ASeekEndsOnThePassAFreshRunHasThere) {
  const std::vector<Seen> fresh = FreshRun(200);
  struct Case {
    const char* Name;
    int64_t From, To;
    bool GoesBack;
  };
  const Case cases[] = {
      {"back", 150, 20, true},
      {"back one pass", 60, 59, true},
      {"forward", 5, 140, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    Script script;
    script.At = {c.From, [&] { session.SeekTo(c.To); }};
    const size_t seekPasses = c.GoesBack ? c.To : c.To - c.From;
    script.StopAfter = c.From + seekPasses;
    session.Observe(script);
    // The files change on disk once the run has started: a seek back does not read them again.
    script.OnStart = [&] { dir_.Write("map.txt", "1,1,1,1,1,1,1,1,1,1\n"); };
    session.Run();
    dir_.Write("map.txt", kPacingFloor);

    ASSERT_EQ(script.Passes.size(), c.From + seekPasses);
    const std::vector<Seen> seek(script.Passes.begin() + c.From, script.Passes.end());
    for (const Seen& pass : seek) {
      Seen expected = fresh[pass.Pass - 1];
      // Only the pass the seek ends on is drawn; those it runs through are not seen.
      expected.Drawn = pass.Pass == c.To;
      ASSERT_EQ(pass, expected) << "pass " << pass.Pass;
    }
    EXPECT_EQ(seek.back().Pass, c.To);
    EXPECT_EQ(script.Restarts, c.GoesBack ? 1 : 0);
    EXPECT_EQ(screen.Shows, 1) << "a seek is not a new start-up";
    EXPECT_TRUE(session.Paused()) << "a seek holds the run where it brought it";
    EXPECT_EQ(session.PassesRun(), c.To);
    EXPECT_EQ(form.Quitting, -1) << "ended by the observer's stop, as a close";
  }
}

// Pass 1 to 100 sleep 10 ms each; the seek asked for at the end of pass 100 runs its passes
// without sleeping (the screen is not asked to sleep at all), and the pass it ends on is seen
// at once: the held pass after it shows it on the screen before it sleeps.
TEST_F(SessionTest, ASeekRunsItsPassesWithoutSleeping) {
  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, 400, true);
  Script script;
  script.At = {100, [&] { session.SeekTo(300); }};
  size_t landed = 0;  // where the log stands at the end of the pass the seek ends on
  script.EachPass = [&](int64_t pass) {
    if (pass != 300) return;
    landed = screen.Log.size();
    screen.CloseAtPump = screen.Pumps + 2;
  };
  session.Observe(script);
  session.Run();
  ASSERT_EQ(script.Passes.size(), 300u);
  EXPECT_EQ(screen.Sleeps, std::vector<int32_t>(102, 10));
  EXPECT_EQ(screen.Log.substr(landed), "psps") << "shown and held; closed and held";
}

// Seeks asked for one after another, each at the end of the pass it names, as a window's keys
// ask for them; only the first pass of that number seen after the last seek counts.
struct SeekPlan {
  struct Step {
    int64_t At, To;
  };
  std::vector<Step> Steps;
  size_t Next = 0;

  void Passed(Session& session, int64_t pass) {
    if (Next < Steps.size() && pass == Steps[Next].At) session.SeekTo(Steps[Next++].To);
  }
};

// The pass and the enemy of each seen pass, whether drawn or not.
std::vector<Seen> Undrawn(std::vector<Seen> passes) {
  for (Seen& pass : passes) pass.Drawn = false;
  return passes;
}

// A window going back and forth in its run writes its files as a headless run to the furthest
// pass does: each pass once, in order, and the start-up once; the view sees every pass again.
TEST_F(SessionTest, FilesHearEachPassOnceHoweverTheRunGoesBackAndForth) {
  const std::filesystem::path out = dir_.Path();
  // The headless run's files, to pass 400.
  {
    CountingScreen screen;
    Form1 form(screen, out);
    Session session(form, 400, false);
    TraceRecorder trace((out / "headless.csv").string());
    ExplainLog explain((out / "headless.txt").string());
    session.Observe(trace);
    session.Observe(explain);
    form.ObserveEnemy(&explain);
    session.Run();
  }
  const std::vector<Seen> fresh = FreshRun(400);

  CountingScreen screen;
  Form1 form(screen, out);
  Session session(form, 400, true);
  Script view;
  Script file;
  file.AFile = true;
  int32_t fileStartUps = 0;
  file.OnStart = [&] { ++fileStartUps; };
  TraceRecorder trace((out / "window.csv").string());
  ExplainLog explain((out / "window.txt").string());
  SeekPlan plan{{{200, 50}, {50, 150}, {150, 120}, {120, 121}, {121, 1}, {1, 400}}};
  view.EachPass = [&](int64_t pass) { plan.Passed(session, pass); };
  session.Observe(view);
  session.Observe(file);
  session.Observe(trace);
  session.Observe(explain);
  form.ObserveEnemy(&explain);
  session.Run();

  EXPECT_EQ(plan.Next, plan.Steps.size()) << "every seek was asked for";
  EXPECT_EQ(session.Furthest(), 400);
  EXPECT_EQ(Undrawn(file.Passes), Undrawn(fresh));
  EXPECT_EQ(file.Restarts, 0);
  EXPECT_EQ(fileStartUps, 1);
  // 200, then 50 again from the start, 100 on, 120 again, 1 on, 1 again, 399 on.
  EXPECT_EQ(view.Passes.size(), 200u + 50 + 100 + 120 + 1 + 1 + 399);
  EXPECT_EQ(Slurp(out / "window.csv"), Slurp(out / "headless.csv"));
  EXPECT_EQ(Slurp(out / "window.txt"), Slurp(out / "headless.txt"));
}

// A go back starts from the latest checkpoint of the enemy that leaves the view the passes it
// remembers before the pass it goes to, or from the start; far ahead within the passes run
// already, a go forward starts from a checkpoint too. What it shows is the fresh run's.
TEST_F(SessionTest, AGoBackStartsFromTheLatestCheckpointItMay) {
  const std::vector<Seen> fresh = FreshRun(20000);
  struct Case {
    const char* Name;
    int64_t Remembers;
    std::vector<SeekPlan::Step> Steps;
    int64_t FirstSeen;  // after the last seek
  };
  const Case cases[] = {
      {"back", 0, {{20000, 10000}}, 8193},
      {"back onto a checkpoint", 0, {{20000, 8192}}, 4097},
      {"back, with a trail to show", 300, {{20000, 8400}}, 4097},
      {"back near the start", 300, {{20000, 4200}}, 1},
      {"back, then far ahead", 0, {{20000, 100}, {100, 19000}}, 16385},
      {"back, then a little ahead", 0, {{20000, 100}, {100, 4000}}, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    Script view;
    view.Remembers = c.Remembers;
    SeekPlan plan{c.Steps};
    size_t lastSeek = 0;  // where the passes of the last seek begin in view.Passes
    view.EachPass = [&](int64_t pass) {
      const size_t before = plan.Next;
      plan.Passed(session, pass);
      if (plan.Next != before && plan.Next == plan.Steps.size()) lastSeek = view.Passes.size();
      if (plan.Next == plan.Steps.size() && pass == c.Steps.back().To && lastSeek > 0 &&
          view.Passes.size() > lastSeek) {
        view.StopAfter = view.Passes.size();
      }
    };
    session.Observe(view);
    session.Run();

    ASSERT_GT(view.Passes.size(), lastSeek);
    const std::vector<Seen> seek(view.Passes.begin() + static_cast<ptrdiff_t>(lastSeek),
                                 view.Passes.end());
    EXPECT_EQ(seek.front().Pass, c.FirstSeen);
    EXPECT_EQ(seek.back().Pass, c.Steps.back().To);
    for (const Seen& pass : seek) {
      Seen expected = fresh[static_cast<size_t>(pass.Pass - 1)];
      expected.Drawn = pass.Pass == c.Steps.back().To;
      ASSERT_EQ(pass, expected) << "pass " << pass.Pass;
    }
  }
}

// A seek over passes the run has not reached tells a view that shows the run only as it stands
// just the passes it remembers before the one it ends on, and where the enemy stands before
// them; a file hears every pass, once; the window is answered now and then, not at each pass.
// A seek asked for meanwhile that ends nearer than the view's memory goes back for it.
TEST_F(SessionTest, ASeekOverPassesNotRunTellsAViewOnlyThePassesItShows) {
  const std::vector<Seen> fresh = FreshRun(40000);
  struct Case {
    const char* Name;
    int64_t Then;       // the file, at pass 10000, asks for a seek to here; 0: none
    int64_t To;         // where the run ends up
    int64_t FirstSeen;  // the first pass the view sees
    size_t Landings;    // times the view was told where the run stands
  };
  const Case cases[] = {
      {"to pass 40000", 0, 40000, 39701, 1},
      {"then further", 30000, 30000, 29701, 1},
      // Back to the checkpoint at 8192, and from there on as any seek.
      {"then too near to skip to", 10100, 10100, 9801, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    Script file, view;
    file.AFile = true;
    view.Skips = true;
    view.Remembers = 300;
    view.OnStart = [&] { session.SeekTo(40000); };
    if (c.Then > 0) file.At = {10000, [&] { session.SeekTo(c.Then); }};
    view.EachPass = [&](int64_t pass) {
      if (pass == c.To && view.Passes.back().Drawn) view.StopAfter = view.Passes.size();
    };
    session.Observe(file);
    session.Observe(view);
    session.Run();

    ASSERT_FALSE(view.Passes.empty());
    EXPECT_EQ(view.Passes.front().Pass, c.FirstSeen);
    EXPECT_EQ(view.Passes.back().Pass, c.To);
    for (const Seen& pass : view.Passes) {
      Seen expected = fresh[static_cast<size_t>(pass.Pass - 1)];
      expected.Drawn = pass.Pass == c.To;
      ASSERT_EQ(pass, expected) << "pass " << pass.Pass;
    }
    ASSERT_EQ(view.Landings.size(), c.Landings);
    if (c.Landings > 0) {
      Seen before = fresh[static_cast<size_t>(c.FirstSeen - 2)];
      before.Frame = 0;
      before.Drawn = false;
      EXPECT_EQ(view.Landings[0], before);
    }
    const std::vector<Seen> heard(fresh.begin(), fresh.begin() + std::max(c.To, int64_t{10000}));
    EXPECT_EQ(Undrawn(file.Passes), heard);
    EXPECT_LT(screen.Pumps, 3 * 300 + 20) << "the window is not answered at every skipped pass";
  }
}

// A breakpoint set on a cell after a seek ran over passes not reached before holds, for
// Shift+F5, at the last of those passes that entered it: the cells entered are kept while the
// views skip the passes.
TEST_F(SessionTest, ABreakpointSetAfterASeekCountsThePassesItRanThrough) {
  constexpr int64_t kTo = 20000;
  const std::vector<Seen> fresh = FreshRun(kTo);
  // A cell the enemy last entered before the passes the view sees, and that pass.
  std::map<std::pair<int32_t, int32_t>, int64_t> lastEntered;
  for (size_t index = 1; index < fresh.size(); ++index) {
    const Coord& cell = fresh[index].Cell;
    if (!(cell == fresh[index - 1].Cell)) lastEntered[{cell.X, cell.Y}] = fresh[index].Pass;
  }
  const auto early = std::find_if(lastEntered.begin(), lastEntered.end(),
                                  [](const auto& entry) { return entry.second < kTo - 300; });
  ASSERT_NE(early, lastEntered.end());
  const Coord cell{early->first.first, early->first.second};

  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, std::nullopt, true);
  std::vector<std::string> told;
  Breakpoints breakpoints(
      session, {}, 1, [&](std::string words) { told.push_back(std::move(words)); },
      [](std::vector<Coord>) {});
  Script view;
  view.Skips = true;
  view.Remembers = 300;
  view.OnStart = [&] { session.SeekTo(kTo); };
  view.EachPass = [&](int64_t pass) {
    if (!view.Passes.back().Drawn) return;
    if (pass != kTo) {
      view.StopAfter = view.Passes.size();
      return;
    }
    const int32_t x = WindowX(CellEdge(cell.X) + kCellSize / 2, 1);
    const int32_t y = WindowY(CellEdge(cell.Y) + kCellSize / 2, 1);
    breakpoints.Mouse(MouseEvent{MouseEvent::Kind::Move, MouseEvent::Button::NoButton, x, y});
    breakpoints.Pressed(KeyPress{Key::F9});
    breakpoints.Pressed(KeyPress{Key::F5, true});
  };
  form.ObserveEnemy(&breakpoints);
  session.Observe(breakpoints);
  session.Observe(view);
  session.Run();

  EXPECT_EQ(session.PassesRun(), early->second);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), "paused at pass " + std::to_string(early->second) +
                             ": breakpoint: " + EntersWords(cell));
}

// What the live view shows, in words: the pass, the enemy, the last decision, the trail and
// the forecast of the overlay.
std::string Shown(const LiveState& state);

// What the window shows but the forecast: a window that went along keeps the forecast it had,
// one that came there by a seek makes it there afresh.
std::string ShownButTheForecast(const std::string& shown) {
  return shown.substr(0, shown.find("\nforecast"));
}
std::string ShownButTheForecast(const LiveState& state) {
  return ShownButTheForecast(Shown(state));
}

std::string Shown(const LiveState& state) {
  std::string text = StatusFacts(state) + "\n" + state.LastDecision + "\ntrail";
  for (const TrailPoint& point : state.Trail) {
    text += " " + std::to_string(point.X) + "," + std::to_string(point.Y);
  }
  text += "\nforecast";
  if (state.Forecast) {
    for (const ForecastPath::Waypoint& point : state.Forecast->Path) {
      text += " " + std::to_string(point.Pass) + ":" + std::to_string(point.X) + "," +
              std::to_string(point.Y) + "/" + std::to_string(static_cast<int>(point.What));
    }
  }
  return text;
}

// The keys that change only what the window shows over the playfield keep the notice (why the
// run is paused); a key that does something else takes it away.
TEST_F(SessionTest, TheKeysThatOnlyShowKeepTheNotice) {
  struct Case {
    Key Pressed;
    bool Kept;
  };
  const Case cases[] = {{Key::G, true},      {Key::O, true},      {Key::H, true},
                        {Key::F1, true},     {Key::Space, false}, {Key::Right, false},
                        {Key::Other, false}, {Key::Home, false}};
  for (const Case& c : cases) {
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, dir_.Path(), true);
    const std::string why = "paused at pass 3: breakpoint: pass 3";
    view.ShowNotice(why);
    view.Pressed(KeyPress{c.Pressed});
    EXPECT_EQ(view.State().Notice, c.Kept ? why : "") << static_cast<int>(c.Pressed);
  }
}

// Whether the panel says its rows are of the files last read, at every turn of the run.
class StaleRowWatch final : public PassObserver {
 public:
  explicit StaleRowWatch(LiveView& view) : view_(view) {}
  bool SeesEveryPass() const override { return true; }
  void GoesBackTo(int64_t) override { Look(); }
  void StartedUp(const StartUpReport&) override { Look(); }
  void PassEnded(const PassReport&) override { Look(); }
  bool Seen = false;
  int32_t Looks = 0;

 private:
  void Look() {
    ++Looks;
    for (const PanelRow& row : view_.Panel()->Rows()) {
      Seen = Seen || row.Text.find("the files last read") != std::string::npos;
    }
  }
  LiveView& view_;
};

// A go back reads no file: the panel never says its rows are of the files last read, until
// they read again, as it does while a restart waits for a level that does not read.
TEST_F(SessionTest, AGoBackNeverSaysTheFilesAreTheLastRead) {
  for (const int64_t to : {0, 20}) {
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, dir_.Path(), true);
    view.OpenPanel();
    Script steering;
    steering.At = {50, [&] {
                     session.SeekTo(to);
                     screen.CloseAtPump = screen.Pumps + 40;
                   }};
    StaleRowWatch watch(view);
    form.ObserveEnemy(&view);
    session.Observe(view);
    session.Observe(watch);
    session.Observe(steering);
    session.Run();
    EXPECT_GT(watch.Looks, 50) << to;
    EXPECT_FALSE(watch.Seen) << "gone back to " << to;
  }
}

// The live window gone back to a pass from a checkpoint shows what it shows when the run got
// there by itself: the status, the last decision, the trail of the passes before and the
// forecast from there.
TEST_F(SessionTest, TheWindowGoneBackShowsWhatItShowsWhenItGotThereItself) {
  // Seeks from the start, one after another; none: the run steps there from the start, held,
  // telling the view every pass.
  const auto shownAt = [&](std::vector<SeekPlan::Step> steps) {
    const bool steps_there = steps.size() == 1 && steps[0].At < 0;
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, dir_.Path(), true);
    view.Pressed(KeyPress{Key::G});
    Script steering;
    SeekPlan plan{steps};
    steering.OnStart = [&] {
      if (!steps_there) {
        session.SeekTo(plan.Steps[plan.Next++].To);
        return;
      }
      ++plan.Next;
      session.TogglePause();
      session.Step(static_cast<int32_t>(plan.Steps[0].To));
    };
    steering.EachPass = [&](int64_t pass) {
      if (plan.Next == plan.Steps.size()) {
        if (pass == plan.Steps.back().To && session.Paused() && steering.Passes.back().Drawn) {
          steering.StopAfter = steering.Passes.size();
        }
        return;
      }
      plan.Passed(session, pass);
    };
    form.ObserveEnemy(&view);
    session.Observe(view);
    session.Observe(steering);
    session.Run();
    EXPECT_EQ(session.PassesRun(), steps.back().To);
    return Shown(view.State());
  };
  // A seek over passes not run yet: the view sees only the trail's, as it stands after them.
  const std::string itself = shownAt({{0, 8300}});
  EXPECT_EQ(itself.find("trail\n"), std::string::npos) << "a trail";
  // The run that stepped there, the view seeing every pass: the same status, decision and trail
  // (its forecast, kept up pass by pass, still holds the turn it passed last).
  const auto beforeTheForecast = [](const std::string& shown) {
    return shown.substr(0, shown.find("\nforecast"));
  };
  EXPECT_EQ(beforeTheForecast(shownAt({{-1, 8300}})), beforeTheForecast(itself));
  EXPECT_EQ(shownAt({{0, 2000}, {2000, 8300}}), itself);
  EXPECT_EQ(shownAt({{0, 12000}, {12000, 8300}}), itself);
  EXPECT_EQ(shownAt({{0, 12000}, {12000, 8400}, {8400, 8300}}), itself);
  // Forward from far behind, by the checkpoint nearest the pass gone to.
  EXPECT_EQ(shownAt({{0, 12000}, {12000, 900}, {900, 8300}}), itself);
  // A seek aimed nearer on its way, once the view sees its passes again: the view has not seen
  // the trail's first passes, and the run goes back for them.
  EXPECT_EQ(shownAt({{0, 8400}, {8200, 8300}}), itself);
}

// A restart is carried out at the top of the next pass: the run starts again from the files as
// they are now, and the loop goes on, with no close.
TEST_F(SessionTest, ARestartReadsTheFilesAgainAndTheLoopGoesOn) {
  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, std::nullopt, false);
  Script script;
  script.At = {30, [&] {
                 dir_.Write("plonket.xml", UsualPlonket(7, 5));
                 session.Restart();
               }};
  script.StopAfter = 40;
  session.Observe(script);
  session.Run();
  ASSERT_EQ(script.Passes.size(), 40u);
  EXPECT_EQ(script.Passes[30].Pass, 1);
  EXPECT_EQ(script.Passes[30].Cell, (Coord{7, 5}));
  EXPECT_EQ(script.Restarts, 1);
  EXPECT_EQ(screen.Shows, 2);
  EXPECT_EQ(session.PassesRun(), 10);
}

// A run started again that walks out of sight as the last one did is not told of it again; one
// that walks out elsewhere is.
TEST_F(SessionTest, OutOfSightIsToldOnceForTheSameWalk) {
  const std::string walkOff =
      R"(<e><properties Gravity="False" XValue="2" YValue="3" Direction="Left"/></e>)";
  // Floors under rows 2 and 3; the enemy walks on to the right without a script to turn it.
  dir_.Write("map.txt",
             "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
             "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n");
  dir_.Write("plonket.xml", walkOff);
  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, std::nullopt, false);
  std::vector<std::string> told;
  session.ObserveWarnings(
      [&](const Warning& warning) {
        if (warning.Message.find("out of sight") != std::string::npos)
          told.push_back(warning.Message);
      },
      false);
  Script script;
  int64_t starts = 0;
  session.Observe(script);
  // Each run goes 300 passes, out of sight at the right edge, and starts again: twice as it
  // was, then once from another row.
  script.StopAfter = 1200;
  script.EachPass = [&](int64_t pass) {
    if (pass < 300) return;
    if (++starts == 2) {
      dir_.Write("plonket.xml",
                 R"(<e><properties Gravity="False" XValue="2" YValue="2" Direction="Left"/></e>)");
    }
    session.Restart();
  };
  session.Run();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], "pass 296: the enemy walked out of sight at column 10, row 3");
  EXPECT_EQ(told[1], "pass 296: the enemy walked out of sight at column 10, row 2");
}

// A restart while the enemy falls, on a level where it starts in the air, begins a decision
// log that holds the new run alone and tells the fall from its start again.
TEST_F(SessionTest, ARestartWhileFallingTellsTheFallAgain) {
  dir_.Write("plonket.xml", UsualPlonket(4, 2));  // in the air: it falls from pass 1 on
  const std::filesystem::path log = dir_.Path() / "explain.txt";
  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, std::nullopt, false);
  ExplainLog explain(log.string());
  EnemyObserverList listeners;
  listeners.Add(explain);
  form.ObserveEnemy(&listeners);
  Script script;
  script.At = {10, [&] { session.Restart(); }};  // still falling
  script.StopAfter = 15;
  session.Observe(explain);
  session.Observe(script);
  session.Run();
  ASSERT_EQ(script.Passes[10].Pass, 1);
  EXPECT_EQ(Slurp(log), "pass 1: starts to fall (cell 24 below is empty)\n");
}

// A golden trace the run differed from before a restart is compared afresh after it, from its
// first row: the run as started again agrees with it, and no difference is told.
TEST_F(SessionTest, ARestartComparesWithTheGoldenTraceAfresh) {
  TempDir golden;
  golden.Write("map.txt", kPacingFloor);
  golden.Write("plonket.xml", UsualPlonket(7, 5));
  const std::filesystem::path trace = golden.Path() / "expected.csv";
  ASSERT_EQ(RunVantle("--dir " + ShellQuote(golden.Path()) + " --headless --passes 40 --trace " +
                      ShellQuote(trace))
                .ExitStatus,
            0);

  // Hears every pass but never stops the run, so that the run goes on past the difference.
  class Comparing final : public PassObserver {
   public:
    explicit Comparing(TraceExpectation& expect) : expect_(expect) {}
    void PassEnded(const PassReport& pass) override { expect_.PassEnded(pass); }
    void RunEnded(const std::string* fault) override { expect_.RunEnded(fault); }
    void Restart() override { expect_.Restart(); }

   private:
    TraceExpectation& expect_;
  };
  TraceExpectation expect(trace);
  Comparing comparing(expect);
  CountingScreen screen;
  Form1 form(screen, dir_.Path());  // starts on column 4, not 7
  Session session(form, std::nullopt, false);
  Script script;
  std::optional<std::string> before;
  script.At = {3, [&] {
                 before = expect.Difference();
                 dir_.Write("plonket.xml", UsualPlonket(7, 5));
                 session.Restart();
               }};
  script.StopAfter = 3 + 40;
  session.Observe(comparing);
  session.Observe(script);
  session.Run();
  ASSERT_EQ(before, "pass 1 differs: cell_x 4, expected 7; x 129, expected 225");
  EXPECT_EQ(expect.Difference(), std::nullopt);
}

// A live run holds on a fault: its passes go on answering the window and sleeping, the rules do
// not run, and a change of the files starts it again.
TEST_F(SessionTest, ALiveRunHoldsOnAFaultUntilTheFilesChange) {
  dir_.Write("plonket.xml",
             R"(<e><properties Gravity="1" XValue="1" YValue="8" Direction=""/></e>)");
  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  // The pass limit counts the passes of the run that started last.
  Session session(form, 40, false);
  Script script;
  session.Observe(script);
  std::vector<std::string> faults;
  int64_t looks = 0;
  session.Follow(
      [&] {
        // The files change at the 50th look of the held run.
        ++looks;
        if (faults.size() == 1 && looks == 35 + 50) {
          dir_.Write("plonket.xml", UsualPlonket(4, 5));
          return true;
        }
        return false;
      },
      [&](const std::string& fault) { faults.push_back(fault); });
  session.Run();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0],
            "pass 35: the falling rule looks at column 1, row 11, below the map (map index 101) "
            "(enemy at column 1, row 9)");
  // No rule ran while the run held: 34 passes before the fault, then 40 of the new start.
  ASSERT_EQ(script.Passes.size(), 34u + 40u);
  EXPECT_EQ(script.Passes[34].Pass, 1);
  EXPECT_EQ(script.Passes[34].Cell, (Coord{4, 5}));
  EXPECT_EQ(script.Restarts, 1);
  // Every pass, held or not, looked at the files, pumped the window's events and slept.
  EXPECT_EQ(looks, 35 + 50 + 40 - 1);
  EXPECT_EQ(screen.Pumps, looks);
  EXPECT_EQ(static_cast<int64_t>(screen.Sleeps.size()), looks);
  EXPECT_FALSE(session.Halted());
}

// Tells what it hears into the screen's log beside the pumps and sleeps: a pass beginning
// ('b') and ending ('e'), a restart ('R'), a go back ('G'), a start-up ('S').
class LogWatch final : public PassObserver {
 public:
  explicit LogWatch(std::string& log) : log_(log) {}
  bool SeesEveryPass() const override { return true; }
  void GoesBackTo(int64_t) override { log_ += 'G'; }
  void StartedUp(const StartUpReport&) override { log_ += 'S'; }
  void PassBegins(int64_t pass) override {
    log_ += 'b';
    begun = pass;
  }
  void PassEnded(const PassReport&) override { log_ += 'e'; }
  void Restart() override { log_ += 'R'; }
  int64_t begun = 0;

 private:
  std::string& log_;
};

// A request made during a pass, from the window's event pump (a key) or from an observer at the
// pass's end, leaves that pass as it was planned: it moves, every observer hears its end, it
// sleeps as it was to; the run changes at the top of the next pass. What the window reads of
// the run answers at once for what it asked.
TEST_F(SessionTest, ARequestMadeDuringAPassIsCarriedOutAtTheNextPassesTop) {
  struct Case {
    const char* Name;
    bool FromThePump;  // or from the end of the pass, before the second observer hears it
    std::function<void(Session&)> Ask;
    const char* After;  // how the log goes on from the request
    int64_t Shown;      // the pass shown, read right after the request
    int64_t Run;        // the passes run when the window closes, at the second pump after it
  };
  // The request comes in pass 20; the second observer logs, the first asks.
  const Case cases[] = {
      {"restart by a key", true, [](Session& s) { s.Restart(); }, "esRSbpesbp", 19, 2},
      {"restart at a pass's end", false, [](Session& s) { s.Restart(); }, "esRSbpesbp", 20, 2},
      {"seek back by a key", true, [](Session& s) { s.SeekTo(5); }, "esGS", 5, 5},
      {"seek back at a pass's end", false, [](Session& s) { s.SeekTo(5); }, "esGS", 5, 5},
      {"start again at a pass", false, [](Session& s) { s.StartAgainAt(7); }, "esRS", 7, 8},
      {"pause by a key", true, [](Session& s) { s.TogglePause(); }, "espsps", 19, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    Script asking;
    LogWatch watch(screen.Log);
    size_t asked = std::string::npos;  // where the log stood at the request
    int64_t shown = -1;
    const auto ask = [&] {
      asked = screen.Log.size();
      c.Ask(session);
      shown = session.PassShown();
      screen.CloseAtPump = screen.Pumps + 2;
    };
    screen.OnPump = [&] {
      if (c.FromThePump && watch.begun == 20 && asked == std::string::npos) ask();
    };
    if (!c.FromThePump) asking.At = {20, ask};
    session.Observe(asking);
    session.Observe(watch);
    session.Run();
    ASSERT_NE(asked, std::string::npos);
    const std::string after = screen.Log.substr(asked);
    EXPECT_EQ(after.substr(0, std::string(c.After).size()), c.After) << after;
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(session.PassesRun(), c.Run);
  }
}

// Requests at random, from the event pump and from the passes' ends, as a designer's keys and
// clicks come: whatever the run goes through, every pass it runs is the pass a fresh run has
// there, the pass shown is the one it stands on whenever no seek is under way, the files hear
// each pass once and in order, and the window brought to rest at the end shows what a fresh
// window brought straight to that pass shows.
TEST_F(SessionTest, RequestsAtRandomLeaveTheRunAsAFreshRunBroughtToItsPass) {
  const std::vector<Seen> fresh = FreshRun(200000);
  // A fresh window taken to pass at the speed given, held there: what it shows.
  const auto shownAfterASeekTo = [&](int64_t pass, const std::string& speed) {
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, dir_.Path(), true);
    view.Pressed(KeyPress{Key::G});
    Script steering;
    steering.OnStart = [&] {
      for (int32_t i = 0; i < 3; ++i) session.Slower();
      for (int32_t i = 0; i < 9 && session.Speed().Words() != speed; ++i) session.Faster();
      session.SeekTo(pass);
    };
    screen.OnPump = [&] {
      if (!session.Seeking() && !screen.CloseAtPump) screen.CloseAtPump = screen.Pumps + 2;
    };
    form.ObserveEnemy(&view);
    session.Observe(view);
    session.Observe(steering);
    session.Run();
    return Shown(view.State());
  };
  for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    CountingScreen screen;
    Form1 form(screen, dir_.Path());
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, dir_.Path(), true);
    view.Pressed(KeyPress{Key::G});
    Script steering;
    Script file;
    file.AFile = true;
    std::string requests;  // what was asked, for the message of a failure
    // Where the run is to come to rest after the seek asked for last, as it said when asked,
    // while nothing asked since takes it elsewhere.
    std::optional<int64_t> restsAt;
    const auto seek = [&](int64_t pass) {
      session.SeekTo(pass);
      restsAt = session.PassShown();
    };
    const auto ask = [&] {
      const uint32_t what = random() % 8;
      requests += std::to_string(what) + "@" + std::to_string(session.PassUnderWay()) + " ";
      switch (what) {
        case 0:
          session.TogglePause();
          restsAt.reset();
          break;
        case 1:
          session.Step(static_cast<int32_t>(1 + random() % 8));
          restsAt.reset();
          break;
        case 2:
          seek(static_cast<int64_t>(random() % 3000));
          break;
        case 3:
          seek(session.PassShown() - 1 - static_cast<int64_t>(random() % 8));
          break;
        case 4:
          session.Rewind(random() % 2 == 0);
          restsAt.reset();
          break;
        case 5:
          session.Faster();
          break;
        case 6:
          session.Slower();
          break;
        default:
          seek(session.Furthest());
          break;
      }
    };
    // Where the run came to rest after a seek: held on the pass asked for, shown as a fresh
    // window brought there shows it (the first few times: each costs a fresh run).
    int32_t compared = 0;
    const auto cameToRest = [&] {
      ASSERT_EQ(session.PassShown(), *restsAt) << requests;
      ASSERT_TRUE(session.Paused()) << requests;
      if (compared++ < 4) {
        ASSERT_EQ(ShownButTheForecast(view.State()),
                  ShownButTheForecast(shownAfterASeekTo(*restsAt, session.Speed().Words())))
            << requests;
      }
      restsAt.reset();
    };
    constexpr int64_t kAskingPumps = 1500;
    bool resting = false;  // the requests are over: the run is brought to rest where it stands
    int64_t ended = -1;
    steering.EachPass = [&](int64_t pass) {
      const Seen& seen = steering.Passes.back();
      Seen expected = fresh[static_cast<size_t>(pass - 1)];
      expected.Drawn = seen.Drawn;
      ASSERT_EQ(seen, expected) << "pass " << pass << " after " << requests;
      if (!session.Seeking()) {
        ASSERT_EQ(session.PassShown(), pass) << requests;
      }
      if (!resting && random() % 16 == 0) ask();
    };
    screen.OnPump = [&] {
      if (!resting && screen.Pumps >= kAskingPumps) {
        resting = true;
        session.Rewind(false);
        seek(session.PassShown());
      }
      if (restsAt && !session.Seeking()) {
        if (resting) ended = *restsAt;
        cameToRest();
      }
      if (resting) {
        if (!session.Seeking() && !screen.CloseAtPump) screen.CloseAtPump = screen.Pumps + 2;
        return;
      }
      if (random() % 4 == 0) ask();
      // The run stays within the passes worked out fresh.
      if (session.Furthest() > 190000) seek(0);
    };
    form.ObserveEnemy(&view);
    session.Observe(file);
    session.Observe(view);
    session.Observe(steering);
    session.Run();
    if (HasFatalFailure()) return;

    ASSERT_EQ(session.PassShown(), ended) << requests;
    EXPECT_TRUE(session.Paused());
    ASSERT_EQ(static_cast<int64_t>(file.Passes.size()), session.Furthest());
    EXPECT_EQ(Undrawn(file.Passes),
              Undrawn({fresh.begin(), fresh.begin() + static_cast<ptrdiff_t>(file.Passes.size())}));
    EXPECT_EQ(ShownButTheForecast(view.State()),
              ShownButTheForecast(shownAfterASeekTo(ended, session.Speed().Words())))
        << requests;
  }
}

// Above the normal speed a breakpoint's pass may be one the window did not draw: the run goes
// back to the pass before it and steps that one pass again, and holds on it, drawn.
TEST_F(SessionTest, ABreakpointAboveTheNormalSpeedHoldsOnItsPassDrawn) {
  const std::vector<Seen> fresh = FreshRun(3000);
  // The first cell the enemy enters in a pass that x8 does not draw (every eighth is drawn).
  const auto entering = std::find_if(fresh.begin() + 1, fresh.end(), [&](const Seen& pass) {
    return pass.Pass % 8 != 0 && !(pass.Cell == fresh[static_cast<size_t>(pass.Pass - 2)].Cell);
  });
  ASSERT_NE(entering, fresh.end());
  const Coord cell = entering->Cell;

  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, std::nullopt, true);
  std::vector<std::string> told;
  Breakpoints breakpoints(
      session, {}, 1, [&](std::string words) { told.push_back(std::move(words)); },
      [](std::vector<Coord>) {});
  Script view;
  view.OnStart = [&] {
    for (int32_t i = 0; i < 3; ++i) session.Faster();
    const int32_t x = WindowX(CellEdge(cell.X) + kCellSize / 2, 1);
    const int32_t y = WindowY(CellEdge(cell.Y) + kCellSize / 2, 1);
    breakpoints.Mouse(MouseEvent{MouseEvent::Kind::Move, MouseEvent::Button::NoButton, x, y});
    breakpoints.Pressed(KeyPress{Key::F9});
  };
  screen.OnPump = [&] {
    if (!told.empty() && session.Paused() && !session.Seeking() && !screen.CloseAtPump) {
      screen.CloseAtPump = screen.Pumps + 2;
    }
  };
  form.ObserveEnemy(&breakpoints);
  session.Observe(breakpoints);
  session.Observe(view);
  session.Run();

  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), "paused at pass " + std::to_string(entering->Pass) +
                             ": breakpoint: " + EntersWords(cell));
  EXPECT_EQ(session.PassesRun(), entering->Pass);
  ASSERT_FALSE(view.Passes.empty());
  EXPECT_EQ(view.Passes.back().Pass, entering->Pass);
  EXPECT_TRUE(view.Passes.back().Drawn);
}

}  // namespace
