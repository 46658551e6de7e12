// The live window as a designer uses it: the real program under Xvfb, real key presses typed
// through XTEST (xdotool), and real files saved over the level as editors save them.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/forecast/LiveForecast.h"
#include "app/window/TimelineScale.h"
#include "tests/PngReader.h"
#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// The first row of a trace: the start of the run it holds.
std::string FirstRow(const std::string& trace) {
  const size_t begin = trace.find('\n') + 1;
  return trace.substr(begin, trace.find('\n', begin) - begin);
}

// The mean brightness of the playfield in a picture of the window's inside.
double Brightness(const Snapshot& shot) {
  double sum = 0;
  for (int32_t y = 4; y < 324; ++y) {
    for (int32_t x = 4; x < 324; ++x) {
      const uint32_t p = shot.At(x, y);
      sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    }
  }
  return sum / (320.0 * 320.0 * 3.0);
}

// The pixels of the window's inside in one part: the playfield or the strip below it.
std::vector<uint32_t> Part(const Snapshot& shot, int32_t top, int32_t bottom) {
  std::vector<uint32_t> part;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < shot.Width; ++x) part.push_back(shot.At(x, y));
  }
  return part;
}
std::vector<uint32_t> Playfield(const Snapshot& shot) {
  return Part(shot, 4, 324);
}
std::vector<uint32_t> Strip(const Snapshot& shot) {
  return Part(shot, 326, shot.Height);
}

class LiveWindowTest : public VantleWindowTest {
 protected:
  LiveWindowTest() {
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", UsualPlonket(3, 5));
  }

  void Open(const std::vector<std::string>& options) { OpenWindow(options); }

  Snapshot Grab() { return x_->Grab(*x_->AreaOf(*window_)); }

  // The playfield in the window, at scale 1.
  std::vector<uint32_t> PlayfieldShown() {
    const Snapshot shot = Grab();
    std::vector<uint32_t> playfield;
    for (int32_t y = 4; y < 324; ++y) {
      for (int32_t x = 4; x < 324; ++x) playfield.push_back(shot.At(x, y));
    }
    return playfield;
  }

  // The playfield as a --png of a headless run of so many passes of level draws it.
  std::vector<uint32_t> PictureOf(const std::filesystem::path& level, int64_t passes) {
    const std::filesystem::path png = level_.Path() / ("pass-" + std::to_string(passes) + ".png");
    const RunResult run = RunVantle("--dir " + ShellQuote(level) + " --headless --passes " +
                                    std::to_string(passes) + " --png " + ShellQuote(png));
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    png_uint_32 width = 0, height = 0;
    return ReadPixels(png, width, height);
  }

  // Waits until the trace holds at least rows rows.
  void WaitForRows(size_t rows) {
    WaitUntil(
        "the trace has " + std::to_string(rows) + " rows",
        [&] { return RowsSoFar(TracePath()) >= rows; },
        [&] { return std::to_string(RowsSoFar(TracePath())) + " rows"; });
  }

  // Makes a change of several steps (a file removed and made anew, a file cut short and
  // written) while the program is stopped, so that its watcher finds every step at once. A
  // pause between two steps longer than the watcher's quiet time, as a busy machine makes now
  // and then, would otherwise let it read the level half changed and tell that too.
  void AllAtOnce(const std::function<void()>& change) {
    ASSERT_EQ(kill(vantle_->Id(), SIGSTOP), 0);
    const std::string stat = "/proc/" + std::to_string(vantle_->Id()) + "/stat";
    WaitUntil("the program is stopped", [&] {
      const std::string text = Slurp(stat);  // "pid (comm) state ..."
      const size_t end = text.rfind(')');
      return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'T';
    });
    change();
    ASSERT_EQ(kill(vantle_->Id(), SIGCONT), 0);
  }

  // The first row of a headless run of the level's files as they are now.
  std::string FirstPassNow() {
    const RunResult run =
        RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes 1 --trace -");
    return FirstRow(run.Out);
  }

  // Closes the window as its close button does and returns the exit status.
  int Close() {
    x_->RequestClose(*window_);
    return ExitStatus();
  }
};

// Every way an editor saves restarts the run from pass 1 on the level as saved; a level that
// does not read dims the playfield under its message, says it once, and the next good save
// goes on. The window then closes with status 0.
TEST_F(LiveWindowTest, FollowsEverySaveAndOutlivesAMistake) {
  Open({"--watch"});
  WaitForRows(1);

  SaveByRename("plonket.xml", UsualPlonket(5, 5));
  WaitUntil("the run starts again at column 5",
            [&] { return FirstRow(Slurp(TracePath())) == FirstPassNow(); });
  const double bright = Brightness(Grab());

  SaveByRename("plonket.xml", "<plonket><properties XValue=\"4\"");
  WaitUntil("the mistake is told",
            [&] { return Err().find("plonket.xml:1:") != std::string::npos; });
  WaitUntil("the playfield is dimmed", [&] { return Brightness(Grab()) < bright * 0.6; });
  EXPECT_TRUE(vantle_->Running());

  AllAtOnce([&] {
    std::filesystem::remove(level_.Path() / "plonket.xml");
    level_.Write("plonket.xml", UsualPlonket(7, 5));  // made anew and written in place
  });
  WaitUntil("the run starts again at column 7",
            [&] { return FirstRow(Slurp(TracePath())) == FirstPassNow(); });
  WaitUntil("the playfield is bright again", [&] { return Brightness(Grab()) > bright * 0.9; });
  // The mistake was told once, and nothing else: read now, since the run on the map below
  // falls out of it at pass 134, however soon or late the test looks after it.
  const std::string err = Err();

  // A hole in the floor under the enemy: it falls from the first pass on.
  std::string holed = kPacingFloor;
  holed[holed.find("1,1,1,1,1,1,1,1,1,1") + 12] = '0';
  AllAtOnce([&] { level_.Write("map.txt", holed); });
  const std::string falls = FirstPassNow();
  EXPECT_EQ(falls.substr(0, 13), "1,7,5,1,0,1,1") << "it falls";
  WaitUntil("the new map restarts the run", [&] { return FirstRow(Slurp(TracePath())) == falls; });

  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("vantle: ", 0), 0u) << err;
  EXPECT_EQ(Close(), 0);
}

// The level's directory renamed away is told once, in the window's status line and on the
// standard error; a new directory renamed into its place is followed: the run starts again on
// its level, with its trace in the new directory, and that too is told once. The standard
// error stays open in the directory renamed away.
TEST_F(LiveWindowTest, TellsOnceWhenTheLevelDirectoryGoesAndFollowsItBack) {
  Open({"--watch"});
  WaitForRows(1);
  Type({"space"});  // held, so that only the notice can change the status line
  SettledRows();
  const Snapshot before = Grab();
  const std::filesystem::path away = level_.Path().string() + ".away";
  const std::filesystem::path made = level_.Path().string() + ".new";
  const auto err = [&] { return Slurp(away / "err.txt"); };
  std::filesystem::rename(level_.Path(), away);

  const std::string gone = "vantle: the level directory " + level_.Path().string() +
                           " is gone: its files are followed again once it is back\n";
  WaitUntil(
      "the directory's going is told", [&] { return err() == gone; }, err);
  WaitUntil("the status line tells it", [&] { return Strip(Grab()) != Strip(before); });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(err(), gone) << "told once";
  EXPECT_TRUE(vantle_->Running());
  Type({"space"});

  std::filesystem::create_directory(made);
  std::ofstream(made / "map.txt") << kPacingFloor;
  std::ofstream(made / "plonket.xml") << UsualPlonket(7, 5);
  std::filesystem::rename(made, level_.Path());
  WaitUntil("the run starts again on the new level",
            [&] { return FirstRow(Slurp(TracePath())) == FirstPassNow(); });
  EXPECT_EQ(FirstPassNow().rfind("1,7,5,", 0), 0u);
  EXPECT_EQ(err(), gone + "vantle: the level directory " + level_.Path().string() +
                       " is back: reading the level again\n");
  EXPECT_EQ(Close(), 0);
  std::filesystem::remove_all(away);
}

// Space holds the run with every row of the trace in its file; Right runs one pass, Shift+Right
// one cell; Space again goes on. R starts again from pass 1 and stays paused.
TEST_F(LiveWindowTest, PausesStepsAndRestarts) {
  Open({});
  WaitForRows(30);
  Type({"space"});
  const size_t paused = SettledRows();
  const Snapshot still = Grab();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Grab().Pixels == still.Pixels) << "a paused window shows the same picture";
  const std::string trace = Slurp(TracePath());
  EXPECT_EQ(trace.back(), '\n');
  EXPECT_EQ(
      trace.substr(trace.rfind('\n', trace.size() - 2) + 1, std::to_string(paused).size() + 1),
      std::to_string(paused) + ",");

  Type({"Right"});
  EXPECT_EQ(SettledRows(), paused + 1);
  Type({"shift+Right"});
  EXPECT_EQ(SettledRows(), paused + 34);

  Type({"r"});
  WaitUntil("the trace starts again", [&] { return RowsSoFar(TracePath()) == 0; });
  EXPECT_EQ(SettledRows(), 0u);
  Type({"Right"});
  EXPECT_EQ(SettledRows(), 1u);
  EXPECT_EQ(FirstRow(Slurp(TracePath())).rfind("1,3,5,", 0), 0u);

  Type({"space"});
  WaitForRows(20);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
}

// Going back in the run shows what a fresh run shows there: after N passes forward and M back,
// the playfield of a headless run of N - M passes; Home the start (the blocks alone, before
// pass 1), End the furthest pass, Backspace held rewinds to the start. The trace, written once
// for each pass, is that of a headless run to the furthest pass.
TEST_F(LiveWindowTest, GoesBackAndForthInTheRunAsAFreshRunShowsIt) {
  Open({});
  WaitForRows(40);
  Type({"space"});
  const int64_t paused = static_cast<int64_t>(SettledRows());
  // The playfield in the window, and in a --png of a headless run of so many passes.
  const auto shown = [&] { return PlayfieldShown(); };
  const auto pictureOf = [&](const std::filesystem::path& level, int64_t passes) {
    return PictureOf(level, passes);
  };
  const auto showsPass = [&](int64_t pass) {
    const std::vector<uint32_t> expected = pictureOf(level_.Path(), pass);
    WaitUntil("the window shows pass " + std::to_string(pass), [&] { return shown() == expected; });
  };
  // The start: the blocks alone, as a run of the level shows them whose enemy is out of sight.
  TempDir away;
  away.Write("map.txt", kPacingFloor);
  away.Write("plonket.xml", UsualPlonket(30, 5));
  const std::vector<uint32_t> start = pictureOf(away.Path(), 1);

  Type({"Left", "Left", "Left"});
  showsPass(paused - 3);
  Type({"period", "F10", "Right", "period", "period"});
  showsPass(paused + 2);
  Type({"Left", "Left"});
  showsPass(paused);
  Type({"shift+Left"});
  showsPass(paused - 33);
  Type({"Home"});
  WaitUntil("the window shows the start", [&] { return shown() == start; });
  Type({"End"});
  showsPass(paused + 2);
  EXPECT_EQ(RowsSoFar(TracePath()), static_cast<size_t>(paused + 2));

  Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  Xdotool({"keydown", "BackSpace"});
  WaitUntil("the window has rewound to the start", [&] { return shown() == start; });
  Xdotool({"keyup", "BackSpace"});
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(shown() == start) << "the rewind stops at the start";
  Type({"Right"});
  showsPass(1);

  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
  const std::filesystem::path headless = level_.Path() / "headless.csv";
  const RunResult run = RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes " +
                                  std::to_string(paused + 2) + " --trace " + ShellQuote(headless));
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_TRUE(Slurp(TracePath()) == Slurp(headless));
}

// Left in a running window pauses it one pass behind the picture it showed: the pass under
// way when the key came completes (the trace has it), and the window shows the one before the
// pass it showed last.
TEST_F(LiveWindowTest, LeftPausesARunningWindowOnePassBehindWhatItShowed) {
  Open({});
  WaitForRows(20);
  Type({"Left"});
  const size_t rows = SettledRows();
  const std::filesystem::path png = level_.Path() / "behind.png";
  const RunResult run = RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes " +
                                  std::to_string(rows - 2) + " --png " + ShellQuote(png));
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  png_uint_32 width = 0, height = 0;
  const std::vector<uint32_t> expected = ReadPixels(png, width, height);
  WaitUntil("the window shows pass " + std::to_string(rows - 2), [&] {
    const Snapshot shot = Grab();
    std::vector<uint32_t> playfield;
    for (int32_t y = 4; y < 324; ++y) {
      for (int32_t x = 4; x < 324; ++x) playfield.push_back(shot.At(x, y));
    }
    return playfield == expected;
  });
  EXPECT_EQ(Close(), 0);
}

// Faster and slower runs, with the overlay and the help on and off, make the very same passes:
// the trace of such a window run is the trace of a headless run.
TEST_F(LiveWindowTest, SpeedNeverChangesThePasses) {
  Open({"--passes", "700"});
  Type({"plus", "g", "plus", "KP_Add", "equal", "h", "minus", "KP_Subtract", "minus", "g", "minus",
        "minus", "plus", "h", "plus", "plus", "plus", "plus", "plus"});
  EXPECT_EQ(ExitStatus(20s), 0) << Err();
  const std::filesystem::path headless = level_.Path() / "headless.csv";
  const RunResult run = RunVantle("--dir " + ShellQuote(level_.Path()) +
                                  " --headless --passes 700 --trace " + ShellQuote(headless));
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_TRUE(Slurp(TracePath()) == Slurp(headless));
}

// The overlay, the help and the status line are the window's own: the playfield's picture as
// --png writes it stays as it was, and F12 saves exactly what the window shows.
TEST_F(LiveWindowTest, OverlayHelpAndStatusAreTheWindowsOwn) {
  Open({"--png", (level_.Path() / "last.png").string()});
  WaitForRows(10);
  Type({"space"});
  SettledRows();
  const Snapshot plain = Grab();

  Type({"g"});
  WaitUntil("the overlay is shown", [&] { return Playfield(Grab()) != Playfield(plain); });
  EXPECT_NE(Strip(Grab()), Strip(plain)) << "the overlay brings the status line";
  const Snapshot shown = Grab();
  Type({"F12"});
  const std::filesystem::path saved = level_.Path() / "vantle-0001.png";
  WaitUntil("the picture is saved", [&] { return std::filesystem::exists(saved); });
  png_uint_32 width = 0, height = 0;
  EXPECT_TRUE(ReadPixels(saved, width, height) == shown.Pixels);
  EXPECT_EQ(width, static_cast<png_uint_32>(shown.Width));
  EXPECT_EQ(height, static_cast<png_uint_32>(shown.Height));

  Type({"g", "h"});
  WaitUntil("the help is shown", [&] {
    const Snapshot now = Grab();
    return Playfield(now) != Playfield(plain) && Playfield(now) != Playfield(shown);
  });
  // The keys that change only what is shown leave the notice of the picture saved; the next
  // other key takes it away.
  Type({"F1", "a"});
  WaitUntil("the window is plain again", [&] { return Grab().Pixels == plain.Pixels; });
  Type({"a", "Escape", "Up"});  // other keys do nothing
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Grab().Pixels == plain.Pixels);

  EXPECT_EQ(Close(), 0);
  const std::vector<uint32_t> png = ReadPixels(level_.Path() / "last.png", width, height);
  std::vector<uint32_t> playfield;
  for (int32_t y = 4; y < 324; ++y) {
    for (int32_t x = 4; x < 324; ++x) playfield.push_back(plain.At(x, y));
  }
  EXPECT_TRUE(png == playfield) << "--png is the playfield as the window showed it without layer";
}

// --status shows the status line from the start; without it the strip is the window's own
// background, as it always was.
TEST_F(LiveWindowTest, StatusLineOnlyWhenAskedFor) {
  Open({"--status"});
  WaitForRows(10);
  const Snapshot shot = Grab();
  const std::vector<uint32_t> strip = Strip(shot);
  EXPECT_NE(std::count(strip.begin(), strip.end(), shot.At(0, shot.Height - 1)),
            static_cast<std::ptrdiff_t>(strip.size()));
  EXPECT_EQ(Close(), 0);

  Open({});
  WaitForRows(10);
  const Snapshot plain = Grab();
  const std::vector<uint32_t> background = Strip(plain);
  EXPECT_EQ(std::count(background.begin(), background.end(), plain.At(0, plain.Height - 1)),
            static_cast<std::ptrdiff_t>(background.size()));
  EXPECT_EQ(Close(), 0);
}

}  // namespace

namespace {

// The moments of a live run at which the designer closes the window.
enum class LiveMoment { Paused, MistakeShown, Reloading };

class LiveCloseTest : public LiveWindowTest, public testing::WithParamInterface<LiveMoment> {};

// Whatever the window is doing, its close button ends the program at once with status 0.
TEST_P(LiveCloseTest, CloseEndsAtOnceWithStatusZero) {
  Open({"--watch"});
  WaitForRows(1);
  switch (GetParam()) {
    case LiveMoment::Paused:
      Type({"space"});
      SettledRows();
      break;
    case LiveMoment::MistakeShown:
      SaveByRename("map.txt", "1,x");
      WaitUntil("the mistake is told",
                [&] { return Err().find("map.txt:1:") != std::string::npos; });
      break;
    case LiveMoment::Reloading:
      SaveByRename("plonket.xml", UsualPlonket(4, 5));
      break;
  }
  EXPECT_EQ(Close(), 0) << Err();
}

INSTANTIATE_TEST_SUITE_P(Moments, LiveCloseTest,
                         testing::Values(LiveMoment::Paused, LiveMoment::MistakeShown,
                                         LiveMoment::Reloading),
                         [](const auto& info) {
                           switch (info.param) {
                             case LiveMoment::Paused:
                               return std::string("Paused");
                             case LiveMoment::MistakeShown:
                               return std::string("MistakeShown");
                             case LiveMoment::Reloading:
                               return std::string("Reloading");
                           }
                           return std::string("Unknown");
                         });

}  // namespace

namespace {

// The passes of the lines of a headless run's decision log that hold words.
std::vector<size_t> LoggedPasses(const std::filesystem::path& level, const std::string& words) {
  const RunResult run =
      RunVantle("--dir " + ShellQuote(level) + " --headless --passes 2000 --explain -");
  std::vector<size_t> passes;
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(words) != std::string::npos) passes.push_back(std::stoul(line.substr(5)));
  }
  return passes;
}

// --break turn holds the run at the end of the pass the decision log gives for the first
// turn, the trace written up to it; F5 runs on to the next turn, and the next.
TEST_F(LiveWindowTest, BreakHoldsAtTheLogsPassOfEachTurnAndF5RunsOnToTheNext) {
  const std::vector<size_t> turns = LoggedPasses(level_.Path(), ": now walking");
  ASSERT_GE(turns.size(), 3u);
  Open({"--break", "turn", "--status"});
  WaitForRows(turns[0]);
  EXPECT_EQ(SettledRows(), turns[0]);
  Type({"F5"});
  WaitForRows(turns[1]);
  EXPECT_EQ(SettledRows(), turns[1]);
  Type({"F5"});
  WaitForRows(turns[2]);
  EXPECT_EQ(SettledRows(), turns[2]);
  // The playfield in the window, and in a --png of a headless run of so many passes.
  const auto pictureOf = [&](size_t passes) {
    return PictureOf(level_.Path(), static_cast<int64_t>(passes));
  };
  const auto shown = [&] { return PlayfieldShown(); };
  // Shift+F5 goes back to the turn before, and the one before that.
  Type({"shift+F5"});
  const std::vector<uint32_t> second = pictureOf(turns[1]);
  WaitUntil("the window goes back to the second turn", [&] { return shown() == second; });
  Type({"shift+F5"});
  const std::vector<uint32_t> expected = pictureOf(turns[0]);
  WaitUntil("the window goes back to the first turn", [&] { return shown() == expected; });
  // Back to the start and on again: the first turn holds it again, as a fresh run shows it.
  // Four times as fast, one pass in four is drawn: the pass it holds on is shown all the same.
  Type({"Home", "plus", "plus", "F5"});
  WaitUntil("the window holds at the first turn again", [&] { return shown() == expected; });
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(shown() == expected) << "the window stays on the first turn";
  EXPECT_EQ(SettledRows(), turns[2]) << "the trace has each pass once";
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
}

// --break fault holds the run on the last pass before the fault, which has not come yet.
TEST_F(LiveWindowTest, BreakAtAFaultHoldsOnThePassBeforeIt) {
  level_.Write("map.txt", "");
  level_.Write("plonket.xml",
               R"(<e><properties Gravity="1" XValue="1" YValue="8" Direction=""/></e>)");
  const RunResult headless =
      RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes 100 --explain -");
  ASSERT_EQ(headless.ExitStatus, 1);
  const size_t fault = std::stoul(headless.Out.substr(headless.Out.rfind("\npass ") + 6));
  Open({"--break", "fault"});
  WaitForRows(fault - 1);
  EXPECT_EQ(SettledRows(), fault - 1);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(WithoutWarnings(Err()), "") << "the fault has not come";
}

// The timeline below the status line: a click on it goes to the pass under the pointer, a
// drag into the passes not run yet runs them (the trace has them, once), the wheel steps one
// pass a notch; every picture is the playfield of a fresh run paused there, and the trace is
// a headless run's to the furthest pass.
TEST_F(LiveWindowTest, TheTimelineGoesToThePassClickedDraggedToOrWheeledTo) {
  Open({"--status"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  const std::string window = std::to_string(*window_);
  const auto pointAt = [&](int32_t x, int32_t y = 368) {
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  };
  const auto showsPass = [&](int64_t pass) {
    const std::vector<uint32_t> expected = PictureOf(level_.Path(), pass);
    WaitUntil("the window shows pass " + std::to_string(pass),
              [&] { return PlayfieldShown() == expected; });
  };
  // The timeline reaches the forecast's 3,000 passes beyond the furthest pass.
  const TimelineScale across(1, furthest + LiveForecast::kDefaultPasses);
  const int32_t back = across.XOf(furthest / 3);
  pointAt(back);
  Xdotool({"click", "1"});
  showsPass(across.PassAt(back));

  const int32_t ahead = across.XOf(furthest + 700);
  pointAt(across.XOf(furthest / 2));
  Xdotool({"mousedown", "1"});
  pointAt(across.XOf(furthest - 20));
  pointAt(across.XOf(furthest + 300), 200);  // off the timeline's rows, still dragging
  pointAt(ahead);
  Xdotool({"mouseup", "1"});
  const int64_t dragged = across.PassAt(ahead);
  ASSERT_GT(dragged, furthest + 600);
  showsPass(dragged);
  EXPECT_EQ(RowsSoFar(TracePath()), static_cast<size_t>(dragged)) << "run on to the pass";

  Xdotool({"click", "4", "click", "4", "click", "4"});
  showsPass(dragged + 3);
  Xdotool({"click", "5", "click", "5", "click", "5", "click", "5", "click", "5"});
  showsPass(dragged - 2);
  pointAt(100, 100);  // over the playfield the wheel is no timeline's
  Xdotool({"click", "4"});
  std::this_thread::sleep_for(200ms);
  showsPass(dragged - 2);

  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
  const std::filesystem::path headless = level_.Path() / "headless.csv";
  const RunResult run = RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes " +
                                  std::to_string(dragged + 3) + " --trace " + ShellQuote(headless));
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_TRUE(Slurp(TracePath()) == Slurp(headless));
}

// At a larger scale the timeline spreads over the window's larger pixels: a click ahead of the
// furthest pass runs the run on to the pass under the pointer, and no further.
TEST_F(LiveWindowTest, TheTimelineAtScaleTwoGoesToThePassUnderThePointer) {
  Open({"--status", "--scale", "2"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  // The timeline is drawn at scale 1 and magnified: each of its columns is two pixels wide.
  const TimelineScale across(1, furthest + LiveForecast::kDefaultPasses);
  const int32_t column = across.XOf(furthest + 1000);
  const auto pass = static_cast<size_t>(across.PassAt(column));
  Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(2 * column + 1),
           std::to_string(2 * 368), "click", "1"});
  WaitForRows(pass);
  EXPECT_EQ(SettledRows(), pass);
  EXPECT_EQ(Close(), 0);
}

// A window opened at scale 1 and made larger by another program shows scale 2, centred: a click
// on the timeline goes to the pass under the pointer there.
TEST_F(LiveWindowTest, TheTimelineOfAWindowMadeLargerGoesToThePassUnderThePointer) {
  Open({"--status"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  // At the screen's corner, so that the pointer can reach the window's foot; as high as the
  // screen, which holds the window with its row of pass numbers, 652 x 768, at scale 2.
  Xdotool({"windowmove", "--sync", std::to_string(*window_), "0", "0"});
  Xdotool({"windowsize", "--sync", std::to_string(*window_), "1000", "768"});
  Type({"F12"});
  WaitUntil("the window saved its picture",
            [&] { return std::filesystem::exists(level_.Path() / "vantle-0001.png"); });
  const int32_t left = (1000 - 652) / 2, top = 0;
  const TimelineScale across(1, furthest + LiveForecast::kDefaultPasses);
  const int32_t column = across.XOf(furthest + 1000);
  const auto pass = static_cast<size_t>(across.PassAt(column));
  Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(left + 2 * column + 1),
           std::to_string(top + 2 * 368), "click", "1"});
  WaitForRows(pass);
  EXPECT_EQ(SettledRows(), pass);
  EXPECT_EQ(Close(), 0);
}

// The timeline of a run that will fault ends at the fault: a click at its end goes to the last
// pass before it, and the run goes on holding there.
TEST_F(LiveWindowTest, TheTimelineEndsAtTheFaultAndGoesNoFurtherThanThePassBefore) {
  level_.Write("map.txt", "");
  level_.Write("plonket.xml",
               R"(<e><properties Gravity="1" XValue="1" YValue="8" Direction=""/></e>)");
  Open({"--break", "fault", "--status"});
  WaitForRows(34);
  const std::string window = std::to_string(*window_);
  const TimelineScale across(1, 35);
  for (const int64_t pass : {int64_t{12}, int64_t{35}}) {
    Xdotool(
        {"mousemove", "--window", window, std::to_string(across.XOf(pass)), "368", "click", "1"});
    const std::vector<uint32_t> expected = PictureOf(level_.Path(), std::min<int64_t>(pass, 34));
    WaitUntil("the window shows pass " + std::to_string(std::min<int64_t>(pass, 34)),
              [&] { return PlayfieldShown() == expected; });
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(SettledRows(), 34u);
  EXPECT_EQ(Close(), 0);
}

// With --edit the strip is the timeline's and the playfield the editor's: a drag begun on the
// timeline that ends over the playfield paints nothing and goes to the pass under the pointer;
// a stroke begun on the playfield that ends over the timeline paints and goes to no pass.
TEST_F(LiveWindowTest, TheTimelineAndTheEditorKeepTheirOwnDrags) {
  Open({"--edit"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  const std::string window = std::to_string(*window_);
  const TimelineScale across(1, furthest + LiveForecast::kDefaultPasses);
  const int32_t x = across.XOf(furthest / 2);
  Xdotool({"mousemove", "--window", window, std::to_string(x), "368", "mousedown", "1"});
  Xdotool({"mousemove", "--window", window, std::to_string(x), "120", "mouseup", "1"});
  const std::vector<uint32_t> expected = PictureOf(level_.Path(), across.PassAt(x));
  WaitUntil("the window shows pass " + std::to_string(across.PassAt(x)),
            [&] { return PlayfieldShown() == expected; });
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(PlayfieldShown() == expected) << "no block painted, no restart";

  // Column 5 of row 3, down onto the timeline: the edit starts the run again, on to the pass
  // shown, held there, and nothing runs it on (the trace starts again from pass 1).
  Xdotool({"mousemove", "--window", window, "148", "84", "mousedown", "1"});
  Xdotool({"mousemove", "--window", window, std::to_string(x), "368", "mouseup", "1"});
  Type({"ctrl+s"});
  std::string painted = kPacingFloor;
  painted[2 * 10 * 2 + 2 * 4] = '1';
  WaitUntil("the map is saved with the block",
            [&] { return Slurp(level_.Path() / "map.txt") == painted; });
  EXPECT_EQ(SettledRows(), static_cast<size_t>(across.PassAt(x)))
      << "the run started again, held at the pass shown";
  EXPECT_EQ(Close(), 0);
}

// An edit while the run goes on starts it again in the edited level at the pass it had
// reached, and it goes on from there: the trace, written again from pass 1, runs past it.
TEST_F(LiveWindowTest, AnEditWhileTheRunGoesOnGoesOnFromThePassShown) {
  Open({"--edit"});
  WaitForRows(150);
  // Column 5 of row 9, below the floor: never where the enemy is.
  const size_t reached = RowsSoFar(TracePath());
  Xdotool({"mousemove", "--window", std::to_string(*window_), "148", "276", "click", "1"});
  WaitUntil("the edit is made",
            [&] { return x_->FindWindow("Vantle *", vantle_->Id()).has_value(); });
  WaitUntil("the run goes on past the pass it had reached",
            [&] { return RowsSoFar(TracePath()) >= reached + 150; });
  const std::string trace = Slurp(TracePath());
  EXPECT_EQ(trace.substr(trace.find('\n') + 1, 2), "1,") << "written again from pass 1";
}

// An edit keeps the place in time: paint a block while held at a pass, and the window shows
// that pass of the edited level, held; the undo and the redo go back to the same pass of their
// level; R goes to the start. The trace starts again from pass 1 at every edit.
TEST_F(LiveWindowTest, AnEditItsUndoAndItsRedoKeepThePassShown) {
  Open({"--edit"});
  WaitForRows(120);
  Type({"space"});
  SettledRows();
  const int64_t pass = 100;  // three cells' passes (Shift+Right) and one
  Type({"Home", "shift+Right", "shift+Right", "shift+Right", "Right"});
  const std::vector<uint32_t> before = PictureOf(level_.Path(), pass);
  WaitUntil("the window shows pass 100", [&] { return PlayfieldShown() == before; });
  TempDir edited;
  std::string painted = kPacingFloor;
  painted[2 * (10 * 4 + 7)] = '1';  // column 8, row 5: far from the enemy
  edited.Write("map.txt", painted);
  edited.Write("plonket.xml", UsualPlonket(3, 5));
  const std::vector<uint32_t> after = PictureOf(edited.Path(), pass);
  ASSERT_FALSE(after == before);
  const std::string window = std::to_string(*window_);
  Xdotool({"mousemove", "--window", window, "244", "148", "click", "1"});
  WaitUntil("the window shows pass 100 of the edited level",
            [&] { return PlayfieldShown() == after; });
  EXPECT_EQ(SettledRows(), static_cast<size_t>(pass)) << "held at the pass";
  Type({"ctrl+z"});
  WaitUntil("the undo shows pass 100 of the level before",
            [&] { return PlayfieldShown() == before; });
  Type({"ctrl+y"});
  WaitUntil("the redo shows pass 100 of the edited level",
            [&] { return PlayfieldShown() == after; });
  EXPECT_EQ(SettledRows(), static_cast<size_t>(pass)) << "held at the pass";
  Type({"r"});
  WaitUntil("R goes to the start", [&] { return RowsSoFar(TracePath()) == 0; });
}

}  // namespace

namespace {

// The enemy's sprite sheet as the program has it built in: three frames 33 x 38 side by side,
// their masks below them, white where the frame does not cover the box.
struct SpriteSheet {
  png_uint_32 Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  SpriteSheet() { Pixels = ReadPixels(VANTLE_SOURCE_DIR "/assets/plonket.png", Width, Height); }
  bool Covers(int32_t column, int32_t x, int32_t y) const {
    return (Pixels[size_t(38 + y) * Width + size_t(column + x)] & 0xFFFFFF) != 0xFFFFFF;
  }
};

// A box of the enemy on the playfield, 33 x 38 from its top-left corner; with a sheet, only
// the pixels its frame (from that column of the sheet) covers.
struct Box {
  int32_t X, Y;
  int32_t Column = 0;
  const SpriteSheet* Sheet = nullptr;
  bool Holds(int32_t x, int32_t y) const {
    return x >= X && x < X + 33 && y >= Y && y < Y + 38 &&
           (!Sheet || Sheet->Covers(Column, x - X, y - Y));
  }
};

// The playfield pixels (x, y) where two pictures of it differ.
std::vector<std::pair<int32_t, int32_t>> Differences(const std::vector<uint32_t>& a,
                                                     const std::vector<uint32_t>& b) {
  std::vector<std::pair<int32_t, int32_t>> at;
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      if (a[size_t(y * 320 + x)] != b[size_t(y * 320 + x)]) at.emplace_back(x, y);
    }
  }
  return at;
}

// Whether every pixel that differs lies in one of the boxes, and each box has such a pixel.
std::string OnlyIn(const std::vector<std::pair<int32_t, int32_t>>& differences,
                   const std::vector<Box>& boxes) {
  std::vector<size_t> hits(boxes.size());
  for (const auto& [x, y] : differences) {
    bool held = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].Holds(x, y)) held = true, ++hits[i];
    }
    if (!held) return "a pixel changed at " + std::to_string(x) + "," + std::to_string(y);
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (hits[i] == 0) {
      return "nothing at the box " + std::to_string(boxes[i].X) + "," + std::to_string(boxes[i].Y);
    }
  }
  return "";
}

// O over a paused window: the ghosts stand at every 33rd pass where the trace has the enemy, in
// the frame it has then, along the 300 passes before and one round of the forecast ahead, and
// nowhere else: only pixels the frames cover change; O again
// takes them away, and --png is the playfield without them.
TEST_F(LiveWindowTest, GhostsStandWhereTheTraceHasTheEnemyOverTheWindowOnly) {
  const RunResult check = RunVantle("--dir " + ShellQuote(level_.Path()) + " --check");
  const size_t from = check.Out.find("from pass "), every = check.Out.find("repeats every ");
  ASSERT_NE(every, std::string::npos) << check.Out;
  const int64_t roundFrom = std::stoll(check.Out.substr(from + 10));
  const int64_t period = std::stoll(check.Out.substr(every + 14));
  Open({"--png", (level_.Path() / "last.png").string()});
  WaitForRows(40);
  Type({"space"});
  const int64_t paused = static_cast<int64_t>(SettledRows());
  const std::vector<uint32_t> plain = PlayfieldShown();
  const std::vector<Traced> trace = TraceOf(level_.Path(), paused + 3000);

  const SpriteSheet sheet;
  std::vector<Box> due;
  const int64_t last = std::max(paused, roundFrom) + period;
  for (int64_t pass = std::max<int64_t>(1, paused - 299); pass <= last; ++pass) {
    const Traced& at = trace[size_t(pass)];
    if (pass % 33 == 0) due.push_back(Box{at.X, at.Y, 33 * at.Frame, &sheet});
  }
  Type({"o"});
  std::string wrong;
  WaitUntil(
      "the ghosts stand where the trace has the enemy",
      [&] { return (wrong = OnlyIn(Differences(PlayfieldShown(), plain), due)).empty(); },
      [&] { return wrong; });
  Type({"o"});
  WaitUntil("the ghosts are gone", [&] { return PlayfieldShown() == plain; });
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
  png_uint_32 width = 0, height = 0;
  EXPECT_TRUE(ReadPixels(level_.Path() / "last.png", width, height) == plain);
  EXPECT_TRUE(PictureOf(level_.Path(), paused) == plain);
}

// F9 with the pointer over a cell holds the run at each pass where the trace has the enemy
// enter it, F5 runs on to the next; F9 again takes the breakpoint away, and set once more it
// counts for the passes run before: Shift+F5 goes back to the last of them.
TEST_F(LiveWindowTest, F9HoldsTheRunWhereTheTraceHasTheEnemyEnterTheCellPointedAt) {
  const std::vector<Traced> trace = TraceOf(level_.Path(), 3000);
  const std::vector<int64_t> entries = Entries(trace, 7, 5);
  ASSERT_GE(entries.size(), 4u);
  Open({"--status"});
  Type({"space", "Home"});
  Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(4 + 6 * 32 + 16),
           std::to_string(4 + 4 * 32 + 16)});
  // The playfield without the breakpoint's mark: the edge of the cell and the dot in its
  // corner, which the window draws over it.
  const auto unmarked = [](std::vector<uint32_t> playfield) {
    const int32_t left = 6 * 32, top = 4 * 32;
    for (int32_t y = top; y < top + 32; ++y) {
      for (int32_t x = left; x < left + 32; ++x) {
        const bool edge = x == left || y == top || x == left + 31 || y == top + 31;
        const bool dot = x >= left + 21 && x < left + 30 && y >= top + 2 && y < top + 11;
        if (edge || dot) playfield[size_t(y * 320 + x)] = 0;
      }
    }
    return playfield;
  };
  // The window shows the pass, and stays on it.
  const auto showsPass = [&](int64_t pass) {
    const std::vector<uint32_t> expected = unmarked(PictureOf(level_.Path(), pass));
    WaitUntil("the window shows pass " + std::to_string(pass),
              [&] { return unmarked(PlayfieldShown()) == expected; });
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(unmarked(PlayfieldShown()) == expected) << "the window stays at pass " << pass;
  };
  // The run holds at the pass: the trace, written on past the furthest pass, ends there.
  const auto holdsAt = [&](int64_t pass) {
    WaitForRows(size_t(pass));
    EXPECT_EQ(SettledRows(), size_t(pass));
    showsPass(pass);
  };
  Type({"F9", "space"});
  holdsAt(entries[0]);
  Type({"F5"});
  holdsAt(entries[1]);
  Type({"F9", "F5"});
  WaitForRows(size_t(entries[2]) + 40);
  Type({"space"});
  const int64_t paused = static_cast<int64_t>(SettledRows());
  int64_t before = 0;
  for (int64_t entry : entries) {
    if (entry < paused) before = entry;
  }
  Type({"F9", "shift+F5"});
  showsPass(before);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
}

// A restart while paused stands before pass 1, where the playfield holds the blocks alone: the
// overlay shows the enemy on its start, in green, and nowhere else is green.
TEST_F(LiveWindowTest, ARestartWhilePausedShowsTheEnemyOnItsStartInTheOverlay) {
  Open({});
  WaitForRows(20);
  Type({"space", "g", "r"});
  const Box start{64, 128};  // column 3, row 5
  // The sprite's green, through the layer: green well above red and blue.
  const auto green = [](uint32_t p) {
    const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return g > r + 30 && g > b + 30;
  };
  std::string seen;
  WaitUntil(
      "the enemy stands on its start in the overlay",
      [&] {
        const std::vector<uint32_t> shown = PlayfieldShown();
        size_t inside = 0, outside = 0;
        for (int32_t y = 0; y < 320; ++y) {
          for (int32_t x = 0; x < 320; ++x) {
            if (green(shown[size_t(y * 320 + x)])) ++(start.Holds(x, y) ? inside : outside);
          }
        }
        seen = std::to_string(inside) + " green pixels on the start, " + std::to_string(outside) +
               " elsewhere";
        return inside >= 100 && outside == 0;
      },
      [&] { return seen; });
  EXPECT_EQ(RowsSoFar(TracePath()), 0u);
  EXPECT_EQ(Close(), 0);
}

// In --edit, paused before pass 1, the enemy stands on its start in the layer; dragged by it,
// it follows the pointer from cell to cell, and let go it stands on its new start.
TEST_F(LiveWindowTest, TheEnemyDraggedInTheEditorFollowsThePointer) {
  TempDir away;  // the blocks alone: the enemy out of sight
  away.Write("map.txt", kPacingFloor);
  away.Write("plonket.xml", UsualPlonket(30, 5));
  const std::vector<uint32_t> blocks = PictureOf(away.Path(), 1);
  Open({"--edit"});
  WaitForRows(20);
  Type({"space", "r"});
  const auto standsIn = [&](const std::vector<Box>& boxes) {
    std::string wrong;
    WaitUntil(
        "the enemy is shown at " + std::to_string(boxes.back().X) + "," +
            std::to_string(boxes.back().Y),
        [&] { return (wrong = OnlyIn(Differences(PlayfieldShown(), blocks), boxes)).empty(); },
        [&] { return wrong; });
  };
  const Box start{64, 128}, dragged{160, 64};  // column 3, row 5; column 6, row 3
  standsIn({start});
  const std::string window = std::to_string(*window_);
  const auto moveTo = [&](int32_t x, int32_t y) {
    Xdotool({"mousemove", "--window", window, std::to_string(4 + x), std::to_string(4 + y)});
  };
  moveTo(start.X + 16, start.Y + 19);
  Xdotool({"mousedown", "1"});
  moveTo(4 * 32 + 16, 3 * 32 + 16);
  moveTo(dragged.X + 16, dragged.Y + 16);
  standsIn({start, dragged});
  Xdotool({"mouseup", "1"});
  standsIn({dragged});
  Type({"ctrl+z"});  // nothing left unsaved to ask about at the close
  standsIn({start});
  EXPECT_EQ(Close(), 0);
}

// At the playfield's corners too, where the enemy's box runs off the playfield or reaches into
// the next row and column, the start the window shows before pass 1 is the box the mouse
// grabs: pressed on its first pixel or on its last on the playfield, the enemy is dragged from
// there to the cell let go over.
TEST_F(LiveWindowTest, TheStartShownAtACornerIsTheStartGrabbed) {
  // Blocks everywhere: the enemy neither falls nor walks off, wherever it starts.
  std::string full;
  for (int32_t row = 1; row <= 10; ++row) full += "1,1,1,1,1,1,1,1,1,1\n";
  level_.Write("map.txt", full);
  TempDir away;  // the blocks alone: the enemy out of sight
  away.Write("map.txt", full);
  away.Write("plonket.xml", UsualPlonket(30, 5));
  const std::vector<uint32_t> blocks = PictureOf(away.Path(), 1);
  const std::vector<Coord> corners{{1, 1}, {10, 10}};
  const Coord to{5, 3};
  for (const Coord& corner : corners) {
    SCOPED_TRACE("start at column " + std::to_string(corner.X) + ", row " +
                 std::to_string(corner.Y));
    // On the bottom row the first pass faults (the falling rule looks below the map): paused
    // and started again, the run stands before it, however far it had gone.
    level_.Write("plonket.xml", UsualPlonket(corner.X, corner.Y));
    Open({"--edit"});
    Type({"space", "r"});
    const Box start{32 * (corner.X - 1), 32 * (corner.Y - 1)};
    const Box dropped{32 * (to.X - 1), 32 * (to.Y - 1)};
    const auto standsIn = [&](const Box& box) {
      std::string wrong;
      WaitUntil(
          "the enemy is shown at " + std::to_string(box.X) + "," + std::to_string(box.Y),
          [&] { return (wrong = OnlyIn(Differences(PlayfieldShown(), blocks), {box})).empty(); },
          [&] { return wrong; });
    };
    const std::string window = std::to_string(*window_);
    const auto moveTo = [&](int32_t x, int32_t y) {
      Xdotool({"mousemove", "--window", window, std::to_string(4 + x), std::to_string(4 + y)});
    };
    const std::vector<std::pair<int32_t, int32_t>> grips{
        {start.X, start.Y}, {std::min(319, start.X + 32), std::min(319, start.Y + 37)}};
    for (const auto& [x, y] : grips) {
      SCOPED_TRACE("pressed at " + std::to_string(x) + "," + std::to_string(y));
      standsIn(start);
      moveTo(x, y);
      Xdotool({"mousedown", "1"});
      moveTo(32 * (to.X - 1) + 16, 32 * (to.Y - 1) + 16);
      Xdotool({"mouseup", "1"});
      standsIn(dropped);
      Type({"ctrl+z"});  // back on its start, nothing unsaved
    }
    standsIn(start);
    EXPECT_EQ(Close(), 0);
  }
}

}  // namespace
