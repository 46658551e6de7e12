// Values turned while the real window runs: the editor, the view and the run of the program
// itself in this test process, on an Xvfb of its own, turned as the panel turns them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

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

// Stops the run once done() holds, at the end of a pass.
class StopWhen final : public PassObserver {
 public:
  explicit StopWhen(std::function<bool()> done) : done_(std::move(done)) {}
  void PassEnded(const PassReport&) override {}
  bool StopsRun() const override { return done_(); }

 private:
  std::function<bool()> done_;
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

  // Runs the window with the editor and its keys, turns value by steps at the end of pass
  // kTurnAt, lets another program save theirs by rename at the next pass, then presses Ctrl+S
  // in the window and answers the question with Return, Overwrite, as a designer does. The run
  // ends once the question is answered; whether edits are unsaved then.
  bool SaveOverTheirs(const ValueAddress& value, int32_t steps, const std::string& theirs) {
    std::atomic<bool> saved{false}, answered{false};
    std::string failed;
    // The keys come from another thread, as from the designer: the window is busy asking.
    std::thread designer([&] {
      try {
        XDisplay x(server_.Name());
        const auto until = [&](const std::string& what, const std::function<bool()>& done) {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
              throw std::runtime_error("gave up waiting until " + what);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        };
        const auto xdotool = [&](const std::vector<std::string>& arguments) {
          if (StartXdotool(server_, arguments)->WaitForExit(std::chrono::seconds(10)) != 0) {
            throw std::runtime_error("xdotool failed");
          }
        };
        until("the other program saved", [&] { return saved.load(); });
        const std::optional<XWindowId> window =
            x.FindWindow("Vantle *", getpid());  // marked: unsaved
        if (!window) throw std::runtime_error("no window");
        xdotool({"windowfocus", "--sync", std::to_string(*window), "key", "ctrl+s"});
        std::optional<XWindowId> box;
        until("the question is asked", [&] {
          box = x.FindWindow("Changed on disk", 0);
          const std::optional<WindowArea> area = box ? x.AreaOf(*box) : std::nullopt;
          return area && area->Viewable;
        });
        xdotool({"windowfocus", "--sync", std::to_string(*box), "key", "Return"});
        until("the question is answered", [&] { return !x.FindWindow("Changed on disk", 0); });
      } catch (const std::exception& error) {
        failed = error.what();
      }
      answered = true;
    });
    bool unsaved = false;
    {
      std::unique_ptr<Screen> screen = MakeWindowScreen(WindowOptions{1});
      Form1 form(*screen, level_.Path());
      // Passes enough for any pace: the run ends when the question has been answered.
      Session session(form, 100000, true);
      LiveView live(*screen, session, level_.Path(), true);
      session.Observe(live);
      LevelEditor editor(level_.Path(), [] {});
      EditController editing(*screen, session, live, editor);
      session.Observe(editing);
      form.TakeLevelFrom([&editing] { return editing.TakeLevel(); });
      screen->OnKey([&](const KeyPress& key) {
        if (!editing.Pressed(key)) live.Pressed(key);
      });
      EnemyObserverList listeners;
      listeners.Add(live);
      form.ObserveEnemy(&listeners);
      TurnOnce turn(kTurnAt, [&] { editing.TurnValue(value, steps); });
      session.Observe(turn);
      TurnOnce save(kTurnAt + 1, [&] {
        const std::filesystem::path temporary = level_.Write(".plonket.xml.swp", theirs);
        std::filesystem::rename(temporary, level_.Path() / "plonket.xml");
        saved = true;
      });
      session.Observe(save);
      StopWhen stop([&] { return answered.load(); });
      session.Observe(stop);
      session.Follow([] { return false; }, [](const std::string&) {});
      session.Run();
      words_ = live.State().EditWords;
      unsaved = editor.Unsaved();
    }
    answered = saved = true;  // a run that ended early lets the designer go
    designer.join();
    EXPECT_EQ(failed, "");
    return unsaved;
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

// Ctrl+S and Overwrite after another program saved plonket.xml: a value turned goes only into
// the element it was turned in. Where their save put another element before it, or moved it
// into another section, the values are not saved, the status line says why and their file
// stays as they saved it; where their save changed something else, both changes are saved.
TEST_F(ValueWindowTest, OverwriteSavesAValueOnlyIntoTheElementItWasTurnedIn) {
  const std::string read = UsualPlonket(3, 5);
  const auto with = [&](const std::string& find, const std::string& put) {
    std::string text = read;
    return text.replace(text.find(find), find.size(), put);
  };
  const std::string before =
      with("  <animation", "  <animation frames=\"3\" delay=\"30\"/>\n  <animation");
  const std::string inSection =
      with("  </nextBlock>",
           "  </nextBlock>\n  <nextBlock>\n    <if Item=\"nextBlock\" "
           "Operand=\"NotEqual\" Value=\"0\">\n      <setDirection "
           "XValue=\"Reverse\" YValue=\"0\"/>\n    </if>\n  </nextBlock>");
  struct Case {
    const char* Name;
    ValueAddress Turned;
    std::string Theirs;
    std::string Why;    // what the status line says; empty: saved
    std::string Saved;  // then the file as saved
  };
  const std::vector<Case> cases{
      {"an animation put before it",
       {2, "delay"},
       before,
       "saved the map; the values are not saved: plonket.xml on disk has the <animation> of "
       "delay at another place",
       ""},
      {"its if moved into another section",
       {4, "Value"},
       // Their new nextBlock comes first, and the if turned is now in the second one.
       with("  <nextBlock>", "  <nextBlock>\n  </nextBlock>\n  <nextBlock>"),
       "saved the map; the values are not saved: plonket.xml on disk has the <if> of Value at "
       "another place",
       ""},
      {"another section added after it",
       {2, "delay"},
       inSection,
       "",
       [&] {
         std::string text = inSection;
         return text.replace(text.find("delay=\"5\""), 9, "delay=\"8\"");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    level_.Write("plonket.xml", read);
    const bool unsaved = SaveOverTheirs(c.Turned, 3, c.Theirs);
    if (c.Why.empty()) {
      EXPECT_FALSE(unsaved);
      EXPECT_NE(words_.find("  saved"), std::string::npos) << words_;
      EXPECT_EQ(words_.find("not saved"), std::string::npos) << words_;
      EXPECT_EQ(Slurp(level_.Path() / "plonket.xml"), c.Saved);
    } else {
      EXPECT_TRUE(unsaved);
      EXPECT_NE(words_.find(c.Why), std::string::npos) << words_;
      EXPECT_EQ(Slurp(level_.Path() / "plonket.xml"), c.Theirs);
    }
  }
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
