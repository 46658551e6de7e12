// The owner of the frame loop: a seek, a restart and a hold are states of the one loop, carried
// out at the top of a pass, and a run brought to pass K is the run that got there by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/run/Session.h"
#include "base/Fault.h"
#include "playfield/Form1.h"
#include "playfield/Module1.h"
#include "tests/TestFiles.h"

namespace {

// The headless back end, counting the event pumps and keeping every sleep asked for.
class CountingScreen final : public Screen {
 public:
  void Show() override { ++Shows; }
  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    ++Pumps;
    inner_->PumpEvents(picMain, onUnload);
  }
  void Sleep(int32_t milliseconds) override { Sleeps.push_back(milliseconds); }
  void ShowFault(const std::string&, Picture&) override {}
  void OnKey(KeyHandler) override {}
  void OnMouse(MouseHandler) override {}
  void SetCaption(const std::string&) override {}
  size_t Ask(const std::string&, const std::string&, const std::vector<std::string>&) override {
    return 0;
  }
  int32_t Scale() const override { return 1; }
  void ShowLayer(const Layer*) override {}
  void SaveShown(const std::filesystem::path&) override {}

  int32_t Shows = 0;
  int64_t Pumps = 0;
  std::vector<int32_t> Sleeps;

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
  void StartedUp(const clsEnemy&) override {
    if (OnStart) std::exchange(OnStart, nullptr)();
  }
  bool StopsRun() const override { return stop_; }
  void Restart() override { ++Restarts; }

  std::optional<std::pair<int64_t, std::function<void()>>> At;
  std::optional<size_t> StopAfter;
  std::function<void()> OnStart;  // once, when the first start-up has read the level
  std::function<void(int64_t)> EachPass;
  std::vector<Seen> Passes;
  int32_t Restarts = 0;
  bool AFile = false;

 private:
  bool done_ = false;
  bool stop_ = false;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Map.Clear();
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

TEST_F(SessionTest, ASeekRunsItsPassesWithoutSleeping) {
  CountingScreen screen;
  Form1 form(screen, dir_.Path());
  Session session(form, 400, true);
  Script script;
  script.At = {100, [&] { session.SeekTo(300); }};
  session.Observe(script);
  script.StopAfter = 300;
  session.Run();
  ASSERT_EQ(script.Passes.size(), 300u);
  // Pass 1 to 100 sleep 10 ms each; the seek asked for at the end of pass 100 runs its passes
  // without sleeping up to the one it ends on, which is seen, and sleeps.
  ASSERT_EQ(screen.Sleeps.size(), 300u);
  EXPECT_EQ(std::count(screen.Sleeps.begin(), screen.Sleeps.begin() + 100, 10), 100);
  EXPECT_EQ(std::count(screen.Sleeps.begin() + 100, screen.Sleeps.begin() + 299, 0), 199);
  EXPECT_EQ(screen.Sleeps.at(299), 10);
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
  EXPECT_EQ(faults[0], "pass 35: map index 101 is outside the map (enemy at column 1, row 9)");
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

}  // namespace
