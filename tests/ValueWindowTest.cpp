// Values turned while the real window runs: the editor, the view and the run of the program
// itself in this test process, on an Xvfb of its own, turned as the panel turns them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/edit/EditController.h"
#include "app/edit/LevelEditor.h"
#include "app/record/TraceRecorder.h"
#include "app/run/EnemyObserverList.h"
#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "tests/TestFiles.h"
#include "tests/XDisplay.h"

namespace {

constexpr int64_t kPasses = 200;
constexpr int64_t kTurnAt = 60;

// Turns a value once, at the end of a pass, as the panel does between two passes.
class TurnOnce final : public PassObserver {
 public:
  TurnOnce(int64_t pass, std::function<void()> turn) : pass_(pass), turn_(std::move(turn)) {}
  void PassEnded(const PassReport& pass) override {
    if (pass.Pass == pass_ && turn_) std::exchange(turn_, nullptr)();
  }

 private:
  int64_t pass_;
  std::function<void()> turn_;
};

class ValueWindowTest : public ::testing::Test {
 protected:
  ValueWindowTest() {
    setenv("DISPLAY", server_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", UsualPlonket(3, 5));
  }

  // Runs the window with the editor for kPasses after the turn, turning value by steps at the
  // end of pass kTurnAt; the trace it wrote.
  std::string RunTurning(const ValueAddress& value, int32_t steps) {
    const std::filesystem::path tracePath = level_.Path() / "trace.csv";
    {
      std::unique_ptr<Screen> screen = MakeWindowScreen(WindowOptions{1});
      Form1 form(*screen, level_.Path());
      Session session(form, kPasses, true);
      TraceRecorder trace(tracePath.string());
      session.Observe(trace);
      LiveView live(*screen, session, level_.Path(), true);
      session.Observe(live);
      LevelEditor editor(level_.Path(), [] {});
      EditController editing(*screen, session, live, editor);
      session.Observe(editing);
      form.TakeLevelFrom([&editing] { return editing.TakeLevel(); });
      EnemyObserverList listeners;
      listeners.Add(live);
      form.ObserveEnemy(&listeners);
      TurnOnce turn(kTurnAt, [&] { editing.TurnValue(value, steps); });
      session.Observe(turn);
      session.Follow([] { return false; }, [](const std::string&) {});
      session.Run();
      EXPECT_TRUE(editor.Unsaved());
      words_ = live.State().EditWords;
    }
    return Slurp(tracePath);
  }

  // The trace of a headless run of the level with the definition given.
  std::string HeadlessTrace(const std::string& definition) {
    TempDir edited;
    edited.Write("map.txt", kPacingFloor);
    edited.Write("plonket.xml", definition);
    return RunVantle("--dir " + ShellQuote(edited.Path().string()) + " --headless --passes " +
                     std::to_string(kPasses) + " --trace -")
        .Out;
  }

  XServer server_;
  TempDir level_;
  std::string words_;
};

// A turn of delay starts the run again on the edited level at once: the trace from there is
// that of a headless run of the file with the new delay.
TEST_F(ValueWindowTest, ATurnOfDelayRunsAsTheEditedFileDoes) {
  std::string edited = UsualPlonket(3, 5);
  edited.replace(edited.find("delay=\"5\""), 9, "delay=\"9\"");
  const std::string trace = RunTurning({2, "delay"}, 4);
  EXPECT_EQ(trace, HeadlessTrace(edited));
  EXPECT_NE(trace, HeadlessTrace(UsualPlonket(3, 5)));
  EXPECT_NE(words_.find("unsaved"), std::string::npos) << words_;
}

// Direction turned from Left to Right turns the enemy: it sets off towards the left of the
// screen from its start.
TEST_F(ValueWindowTest, ADirectionTurnTurnsTheEnemy) {
  std::string edited = UsualPlonket(3, 5);
  edited.replace(edited.find("\"Left\""), 6, "\"Right\"");
  const std::string trace = RunTurning({1, "Direction"}, 1);
  EXPECT_EQ(trace, HeadlessTrace(edited));
  // The first pass after the start-up steps the enemy one pixel left, into column 2, where the
  // wall ahead turns it back (Left would have stepped it right, to offset 1 of column 3).
  const std::string first = trace.substr(trace.find('\n') + 1, trace.find('\n', 20));
  EXPECT_EQ(first.substr(0, first.find('\n')), "1,2,5,32,0,1,0,96,160,0");
}

}  // namespace
