// The inspector panel in a real window under Xvfb: the real program's window with and without
// it, a warning and a fault it shows and clears as the files are saved, and the values it turns
// on real clicks, wheel notches, drags and keys.
#include <unistd.h>

#include "app/window/InspectorPanel.h"
#include "app/window/PanelRows.h"
#include "base/Fault.h"
#include "platform/Screen.h"
#include "platform/WindowGeometry.h"
#include "tests/PngReader.h"
#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// The mark the panel puts before a warning and before a fault, 0x00RRGGBB as the screen has it.
constexpr uint32_t kWarningMark = 0xFFA000;
constexpr uint32_t kFaultMark = 0xFF3030;
constexpr uint32_t kPanelBack = 0x202428;
// The size of the screen of the tests' X server: a window with the panel at scale 2 fits it.
constexpr int32_t kTestScreenWidth = 1600;
constexpr int32_t kTestScreenHeight = 1200;
const std::string kTestScreen =
    std::to_string(kTestScreenWidth) + "x" + std::to_string(kTestScreenHeight) + "x24";

class PanelWindowTest : public VantleWindowTest {
 protected:
  PanelWindowTest() : VantleWindowTest(kTestScreen) {
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", UsualPlonket(3, 5));
  }

  Snapshot Grab() { return x_->Grab(*x_->AreaOf(*window_)); }

  // Whether the panel (to the right of the window's inside) shows a pixel of the colour.
  bool PanelShows(uint32_t colour) {
    const Snapshot shot = Grab();
    for (int32_t y = 0; y < shot.Height; ++y) {
      for (int32_t x = kWindowInsideWidth; x < shot.Width; ++x) {
        if (shot.At(x, y) == colour) return true;
      }
    }
    return false;
  }
};

// The window is 326 x 373 times the scale as it always was, unless --panel, --watch or --edit
// gives it the panel, 320 wide, to the right, and --status, --watch or --edit, which show the
// status line, the row of the timeline's pass numbers, 11 high, below the strip.
TEST_F(PanelWindowTest, OnlyThePanelsAndTheStatusLinesOptionsGrowTheWindow) {
  struct Case {
    std::vector<std::string> Options;
    int32_t Width;
    int32_t Height;
  };
  const Case cases[] = {
      {{}, 326, 373},
      {{"--scale", "2"}, 652, 746},
      {{"--status"}, 326, 384},
      {{"--panel"}, 646, 373},
      {{"--watch"}, 646, 384},
      {{"--edit"}, 646, 384},
      {{"--panel", "--scale", "2"}, 1292, 746},
      {{"--status", "--scale", "3"}, 978, 1152},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.Options;
    Start(options);
    const XWindowId window = WaitForWindow(true);
    const std::optional<WindowArea> area = x_->AreaOf(window);
    ASSERT_TRUE(area);
    const std::string named = c.Options.empty() ? "no option" : c.Options[0];
    EXPECT_EQ(area->Width, c.Width) << named;
    EXPECT_EQ(area->Height, c.Height) << named;
    // The window is resizable: another size shows the layout at another scale.
    EXPECT_EQ(x_->FixedSizeOf(window), std::nullopt) << named;
    x_->RequestClose(window);
    EXPECT_EQ(ExitStatus(), 0) << named << ": " << Err();
  }
}

// With the panel beside it, the playfield is what a --png of a headless run of as many passes
// draws, pixel for pixel.
TEST_F(PanelWindowTest, ThePlayfieldIsThePngsWithThePanelShown) {
  OpenWindow({"--panel"});
  WaitUntil("the run is under way", [&] { return RowsSoFar(TracePath()) >= 40; });
  Type({"space"});
  const size_t passes = SettledRows();
  const std::filesystem::path png = level_.Path() / "headless.png";
  const RunResult run = RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes " +
                                  std::to_string(passes) + " --png " + ShellQuote(png));
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  png_uint_32 width = 0, height = 0;
  const std::vector<uint32_t> expected = ReadPixels(png, width, height);
  const Snapshot shot = Grab();
  std::vector<uint32_t> shown;
  for (int32_t y = kPlayfieldTop; y < kPlayfieldTop + kPlayfieldSide; ++y) {
    for (int32_t x = kPlayfieldLeft; x < kPlayfieldLeft + kPlayfieldSide; ++x) {
      shown.push_back(shot.At(x, y));
    }
  }
  EXPECT_TRUE(shown == expected) << "the playfield of pass " << passes;
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
}

// A save that brings a warning shows it in the panel, and so does one whose file does not read
// (its fault); the next good save clears them. Each is on the standard error stream as well.
TEST_F(PanelWindowTest, ShowsAWarningAndAFaultUntilTheNextGoodSave) {
  OpenWindow({"--watch"});
  WaitUntil("the panel is drawn", [&] { return PanelShows(kPanelBack); });
  EXPECT_FALSE(PanelShows(kWarningMark)) << "a level without warnings";

  std::string warned = UsualPlonket(3, 5);
  warned.replace(warned.find("Left"), 4, "Lfet");
  SaveByRename("plonket.xml", warned);
  WaitUntil("the panel shows the warning", [&] { return PanelShows(kWarningMark); });
  SaveByRename("plonket.xml", UsualPlonket(3, 5));
  WaitUntil("the warning is gone", [&] { return !PanelShows(kWarningMark); });

  std::string broken = UsualPlonket(3, 5);
  broken.replace(broken.find("YValue=\"5\""), 10, "YValue=\"5");
  SaveByRename("plonket.xml", broken);
  WaitUntil("the panel shows the fault", [&] { return PanelShows(kFaultMark); });
  SaveByRename("plonket.xml", UsualPlonket(3, 5));
  WaitUntil("the fault is gone", [&] { return !PanelShows(kFaultMark); });
  EXPECT_FALSE(PanelShows(kWarningMark));

  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
  const std::string err = Err();
  EXPECT_NE(err.find("warning: Direction \"Lfet\""), std::string::npos) << err;
  EXPECT_NE(err.find("plonket.xml:2:"), std::string::npos) << err;
}

// The run's own warning, the enemy walking out of sight, shows in the panel too.
TEST_F(PanelWindowTest, ShowsTheRunsOutOfSightWarning) {
  std::string map;
  for (int32_t row = 1; row <= 10; ++row) {
    for (int32_t column = 1; column <= 10; ++column) {
      map += std::string(row == 6 ? "1" : "0") + (column < 10 ? "," : "\n");
    }
  }
  level_.Write("map.txt", map);
  level_.Write("plonket.xml", UsualPlonket(9, 5));
  const std::string check = RunVantle("--dir " + ShellQuote(level_.Path()) + " --check").Err;
  ASSERT_EQ(check.rfind("vantle: warning: pass ", 0), 0u) << check;
  ASSERT_EQ(check.find("plonket.xml"), std::string::npos) << "the level warns of nothing itself";
  OpenWindow({"--panel"});
  WaitUntil("the panel shows the warning", [&] { return PanelShows(kWarningMark); });
  EXPECT_NE(Err().find("the enemy walked out of sight"), std::string::npos) << Err();
}

// In --edit the panel's values turn as the editor turns them: three notches of the wheel over
// delay, a click on Direction and its undo; Ctrl+S then writes delay alone.
TEST_F(PanelWindowTest, InTheEditorThePanelsValuesTurnAndSaveIntoTheirAttributes) {
  OpenWindow({"--edit"});
  WaitUntil("the panel is drawn", [&] { return PanelShows(kPanelBack); });
  // Where the program's panel shows a value: the same rows laid out by a panel of this process.
  const std::unique_ptr<Screen> headless = MakeHeadlessScreen();
  InspectorPanel layout(*headless);
  const Level level =
      ReadLevel(LevelFiles{"map.txt", kPacingFloor, "plonket.xml", UsualPlonket(3, 5)});
  layout.Show(PanelRows(LiveState{}, &level, true, ""), "plonket.xml");
  const auto pointOf = [&](const ValueAddress& value) {
    for (size_t i = 0; i < layout.Rows().size(); ++i) {
      if (layout.Rows()[i].Value == value) return *layout.WindowPointOf(i);
    }
    throw std::runtime_error("no row shows " + value.Attribute);
  };
  const auto at = [&](const ValueAddress& value, std::vector<std::string> then) {
    const auto [x, y] = pointOf(value);
    Xdotool(
        {"mousemove", "--window", std::to_string(*window_), std::to_string(x), std::to_string(y)});
    Xdotool(then);
  };
  at({2, "delay"}, {"click", "--delay", "60", "--repeat", "3", "4"});
  at({1, "Direction"}, {"click", "1"});
  Type({"ctrl+z", "ctrl+s"});
  std::string saved = UsualPlonket(3, 5);
  saved.replace(saved.find("delay=\"5\""), 9, "delay=\"8\"");
  WaitUntil(
      "the definition is saved", [&] { return Slurp(level_.Path() / "plonket.xml") == saved; },
      [&] { return Slurp(level_.Path() / "plonket.xml"); });
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
}

// The program itself, its panel turned and saved twice: the delay grows a digit and is saved,
// then the if's Value after it is turned and saved, each save writing at the places of the file
// as the first save left it, and the start dragged by the keys of its row last of all.
TEST_F(PanelWindowTest, EachSaveOfThePanelsValuesWritesIntoTheFileAsItIsThen) {
  OpenWindow({"--edit"});
  WaitUntil("the panel is drawn", [&] { return PanelShows(kPanelBack); });
  const std::unique_ptr<Screen> headless = MakeHeadlessScreen();
  InspectorPanel layout(*headless);
  // Where the program's panel shows a value of the file as it is now: the rows of its level
  // laid out by a panel of this process (a longer value may wrap its row onto two lines).
  const auto at = [&](const ValueAddress& value, std::vector<std::string> then) {
    const Level level = ReadLevel(
        LevelFiles{"map.txt", kPacingFloor, "plonket.xml", Slurp(level_.Path() / "plonket.xml")});
    layout.Show(PanelRows(LiveState{}, &level, true, ""), "plonket.xml");
    for (size_t i = 0; i < layout.Rows().size(); ++i) {
      if (layout.Rows()[i].Value != value) continue;
      const auto [x, y] = *layout.WindowPointOf(i);
      Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(x),
               std::to_string(y)});
      Xdotool(then);
      return;
    }
    FAIL() << "no row shows " << value.Attribute;
  };
  const auto savedAs = [&](const std::string& what, const std::string& expected) {
    Type({"ctrl+s"});
    WaitUntil(
        what, [&] { return Slurp(level_.Path() / "plonket.xml") == expected; },
        [&] { return Slurp(level_.Path() / "plonket.xml"); });
  };
  std::string expected = UsualPlonket(3, 5);
  at({2, "delay"}, {"click", "--delay", "60", "--repeat", "5", "4"});
  expected.replace(expected.find("delay=\"5\""), 9, "delay=\"10\"");
  savedAs("the delay is saved", expected);
  at({4, "Value"}, {"click", "--delay", "60", "--repeat", "2", "5"});
  expected.replace(expected.find("Value=\"0\">"), 10, "Value=\"-2\">");
  savedAs("the if's Value is saved after it", expected);
  at({2, "delay"}, {"click", "--delay", "60", "--repeat", "2", "5"});
  at({1, "XValue"}, {"click", "--delay", "60", "--repeat", "4", "4"});
  expected = UsualPlonket(7, 5);
  expected.replace(expected.find("delay=\"5\""), 9, "delay=\"8\"");
  expected.replace(expected.find("Value=\"0\">"), 10, "Value=\"-2\">");
  savedAs("the start and the delay are saved", expected);
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
}

// The program itself, its panel turned with the wheel: another program's save puts an
// <animation> before the one turned, and Ctrl+S, Overwrite writes no value into their file;
// the edit stays unsaved in the window, which still marks its caption.
TEST_F(PanelWindowTest, OverwriteAfterAnElementWasPutBeforeTheValueTurnedKeepsTheirFile) {
  OpenWindow({"--edit"});
  WaitUntil("the panel is drawn", [&] { return PanelShows(kPanelBack); });
  const std::unique_ptr<Screen> headless = MakeHeadlessScreen();
  InspectorPanel layout(*headless);
  const Level level =
      ReadLevel(LevelFiles{"map.txt", kPacingFloor, "plonket.xml", UsualPlonket(3, 5)});
  layout.Show(PanelRows(LiveState{}, &level, true, ""), "plonket.xml");
  int32_t x = -1, y = -1;
  for (size_t i = 0; i < layout.Rows().size(); ++i) {
    if (layout.Rows()[i].Value == ValueAddress{2, "delay"}) {
      std::tie(x, y) = layout.WindowPointOf(i).value();
    }
  }
  ASSERT_GE(x, 0) << "no row shows delay";
  Xdotool(
      {"mousemove", "--window", std::to_string(*window_), std::to_string(x), std::to_string(y)});
  Xdotool({"click", "--delay", "60", "--repeat", "3", "4"});
  WaitUntil("the caption marks the edit",
            [&] { return x_->FindWindow("Vantle *", vantle_->Id()).has_value(); });
  std::string theirs = UsualPlonket(3, 5);
  theirs.replace(theirs.find("  <animation"), 0, "  <animation frames=\"3\" delay=\"30\"/>\n");
  SaveByRename("plonket.xml", theirs);
  Type({"ctrl+s"});
  std::optional<XWindowId> box;
  WaitUntil("the question is asked", [&] {
    box = x_->FindWindow("Changed on disk", 0);
    const std::optional<WindowArea> area = box ? x_->AreaOf(*box) : std::nullopt;
    return area && area->Viewable;
  });
  Xdotool({"windowfocus", "--sync", std::to_string(*box), "key", "Return"});
  WaitUntil("the question is answered", [&] { return !x_->FindWindow("Changed on disk", 0); });
  // The save is done once the window has written the picture F12 asks for after it.
  Type({"F12"});
  WaitUntil("the picture is written",
            [&] { return std::filesystem::exists(level_.Path() / "vantle-0001.png"); });
  EXPECT_EQ(Slurp(level_.Path() / "plonket.xml"), theirs);
  EXPECT_TRUE(x_->FindWindow("Vantle *", vantle_->Id()).has_value());
  x_->RequestClose(*window_);
  // The close asks about the unsaved edit: Discard, the middle one, is not needed to tell it.
  WaitUntil("the close asks about the edit",
            [&] { return x_->FindWindow("Unsaved edits", 0).has_value(); });
}

// The panel of a window of this test process, showing the usual level's rows, with a callback
// that writes down every value it is asked to turn.
class PanelTurnTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    setenv("DISPLAY", server_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    screen_ = MakeWindowScreen(WindowOptions{GetParam(), true});
    panel_.emplace(*screen_);
    panel_->SetTurnValue([this](const ValueAddress& value, int32_t steps) {
      turned_.push_back(value.Attribute + " of " + std::to_string(value.Element) + " by " +
                        std::to_string(steps));
    });
    screen_->OnMouse([this](const MouseEvent& event) { panel_->Mouse(event); });
    screen_->OnKey([this](const KeyPress& key) { panel_->Pressed(key); });
    panel_->Show(PanelRows(LiveState{}, &level_, true, ""), "plonket.xml");
    screen_->Show();
    Until("the window is shown", [&] {
      window_ = x_.FindWindow("Vantle", getpid());
      const std::optional<WindowArea> area = window_ ? x_.AreaOf(*window_) : std::nullopt;
      return area && area->Viewable;
    });
    Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  }

  void Until(const std::string& what, const std::function<bool()>& done) {
    const Clock::time_point deadline = Clock::now() + 10s;
    while (!done()) {
      if (Clock::now() > deadline) throw std::runtime_error("gave up waiting until " + what);
      screen_->PumpEvents(picMain_, [](int16_t&) {});
      std::this_thread::sleep_for(5ms);
    }
  }

  // Runs xdotool on the test's server while the window goes on handling its events.
  void Xdotool(const std::vector<std::string>& arguments) {
    const std::unique_ptr<ChildProcess> xdotool = StartXdotool(server_, arguments);
    Until("xdotool is done", [&] { return !xdotool->Running(); });
    ASSERT_EQ(xdotool->WaitForExit(0ms), 0) << "xdotool failed";
  }

  // The window pixel of the row showing the value.
  std::pair<int32_t, int32_t> PointOf(const ValueAddress& value) {
    const std::vector<PanelRow>& rows = panel_->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].Value == value) {
        if (const auto point = panel_->WindowPointOf(i)) return *point;
      }
    }
    throw std::runtime_error("no row in sight shows " + value.Attribute);
  }

  // Moves the pointer over the value's row and does the rest there (xdotool's words).
  void AtValue(const ValueAddress& value, std::vector<std::string> then) {
    const auto [x, y] = PointOf(value);
    // The pointer is to be there, as the window sees it, before the buttons go.
    Xdotool(
        {"mousemove", "--window", std::to_string(*window_), std::to_string(x), std::to_string(y)});
    Xdotool(then);
  }

  // Waits until so many turns have come and returns them.
  std::vector<std::string> Turns(size_t count) {
    Until(std::to_string(count) + " turns", [&] { return turned_.size() >= count; });
    std::this_thread::sleep_for(50ms);
    screen_->PumpEvents(picMain_, [](int16_t&) {});
    return std::exchange(turned_, {});
  }

  XServer server_{kTestScreen};
  XDisplay x_{server_.Name()};
  Level level_ = ReadLevel(LevelFiles{"map.txt", kPacingFloor, "plonket.xml", UsualPlonket()});
  Picture picMain_{kPlayfieldSide, kPlayfieldSide, 0xFFFFFF};
  std::unique_ptr<Screen> screen_;
  std::optional<InspectorPanel> panel_;
  std::optional<XWindowId> window_;
  std::vector<std::string> turned_;
};

// A click on the Direction row turns it by +1 and selects it, so Up and Down then turn it; a
// notch of the wheel over delay turns delay by one either way; a drag over frames turns it a
// step every 8 pixels of the scale.
TEST_P(PanelTurnTest, ClicksWheelDragsAndKeysTurnTheValueUnderThem) {
  const int32_t scale = GetParam();
  const ValueAddress direction{1, "Direction"};
  AtValue(direction, {"click", "1"});
  EXPECT_EQ(Turns(1), std::vector<std::string>{"Direction of 1 by 1"});
  EXPECT_EQ(panel_->Selected(), direction);
  Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  Xdotool({"key", "--delay", "30", "Up", "Down", "Down"});
  EXPECT_EQ(Turns(3), (std::vector<std::string>{"Direction of 1 by 1", "Direction of 1 by -1",
                                                "Direction of 1 by -1"}));

  AtValue({2, "delay"}, {"click", "4", "click", "5"});
  EXPECT_EQ(Turns(2), (std::vector<std::string>{"delay of 2 by 1", "delay of 2 by -1"}));

  // A press on a number selects it and turns nothing; 20 pixels right at scale 1 are 2 steps.
  AtValue({2, "frames"}, {"mousedown", "1", "mousemove_relative", "--", std::to_string(20 * scale),
                          "0", "mouseup", "1"});
  const std::vector<std::string> dragged = Turns(1);
  int32_t steps = 0;
  for (const std::string& turn : dragged) {
    ASSERT_EQ(turn.rfind("frames of 2 by ", 0), 0u) << turn;
    steps += std::stoi(turn.substr(15));
  }
  EXPECT_EQ(steps, 2);
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelTurnTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace

namespace {

// The window shows the panel's pixels beside its inside exactly, and after a change of some of
// its rows, told as such, those rows as they are now and the others as they were; rows changed
// by the work of a sleep are on the display when the sleep ends.
TEST_P(PanelTurnTest, ShowsThePanelsChangedRowsExactlyAlsoFromASleep) {
  const int32_t scale = GetParam();
  Layer panel = MakeLayer(kPanelWidth * scale, kPlainInsideHeight * scale);
  for (int32_t y = 0; y < panel.Height; ++y) {
    for (int32_t x = 0; x < panel.Width; ++x) {
      panel.At(x, y) = 0xFF000000 | static_cast<uint32_t>((x * 7) << 16 | (y * 3) << 8 | (x ^ y));
    }
  }
  // The part of the panel on the test's screen (a large window reaches beyond it).
  const WindowArea window = *x_.AreaOf(*window_);
  WindowArea seen{window.X + kWindowInsideWidth * scale, window.Y, panel.Width, panel.Height};
  const int32_t left = std::max(0, -seen.X), top = std::max(0, -seen.Y);
  seen.X += left;
  seen.Y += top;
  seen.Width = std::min(seen.Width - left, kTestScreenWidth - seen.X);
  seen.Height = std::min(seen.Height - top, kTestScreenHeight - seen.Y);
  ASSERT_GT(seen.Width, 100);
  ASSERT_GT(seen.Height, 100);
  const auto shows = [&](const Layer& expected) {
    const Snapshot shot = x_.Grab(seen);
    for (int32_t y = 0; y < shot.Height; ++y) {
      for (int32_t x = 0; x < shot.Width; ++x) {
        if (shot.At(x, y) != (expected.At(left + x, top + y) & 0xFFFFFF)) return false;
      }
    }
    return true;
  };
  screen_->ShowPanel(&panel, 0, panel.Height);
  Until("the panel is shown", [&] { return shows(panel); });
  Layer shown = panel;  // what the window is to show after the change
  for (int32_t y = 0; y < panel.Height; ++y) {
    for (int32_t x = 0; x < panel.Width; ++x) {
      if (y >= 40 * scale && y < 60 * scale) shown.At(x, y) = 0xFF20C040;
      panel.At(x, y) = y >= 40 * scale && y < 60 * scale ? 0xFF20C040 : 0xFFFFFFFF;
    }
  }
  // Only rows 40 to 59 are told: the others keep what the window showed.
  screen_->ShowPanel(&panel, 40 * scale, 60 * scale);
  Until("the changed rows are shown", [&] { return shows(shown); });

  // Work done in a sleep that changes the panel: the rows it told are on the display when the
  // sleep ends, with no event pump after it; taken back, it is done no more.
  int32_t works = 0;
  ASSERT_TRUE(screen_->DoInSleep([&] {
    ++works;
    for (int32_t y = 80 * scale; y < 90 * scale; ++y) {
      for (int32_t x = 0; x < panel.Width; ++x) shown.At(x, y) = panel.At(x, y) = 0xFFC02040;
    }
    screen_->ShowPanel(&panel, 80 * scale, 90 * scale);
  }));
  screen_->Sleep(1);
  EXPECT_EQ(works, 1);
  EXPECT_TRUE(shows(shown)) << "the rows drawn in the sleep are not on the display after it";
  screen_->DoInSleep(nullptr);
  screen_->Sleep(1);
  EXPECT_EQ(works, 1);

  // The sleep reports nothing: a fault of its work comes from the next event pump, as one of
  // the window's own does, and only once.
  screen_->DoInSleep([] { throw Fault("the work faulted"); });
  EXPECT_NO_THROW(screen_->Sleep(1));
  EXPECT_THROW(
      {
        try {
          screen_->PumpEvents(picMain_, [](int16_t&) {});
        } catch (const Fault& fault) {
          EXPECT_STREQ(fault.what(), "the work faulted");
          throw;
        }
      },
      Fault);
  EXPECT_NO_THROW(screen_->PumpEvents(picMain_, [](int16_t&) {}));
}

}  // namespace
