// Going about in time in the real window under Xvfb: the forecast's words while a pass is
// still ahead, the ghost of the pass shown, the timeline's mark of the pass shown and its pass
// numbers (in the windows that have their row, zoomed too), a held Backspace at a high speed,
// keys that come while a long seek runs, breakpoints taken away, and --break out-of-sight. Keys and clicks are typed through XTEST (xdotool); what the window
// shows is read from the screen and held against headless runs of the same level.

#include <signal.h>

#include <map>
#include <memory>
#include <string_view>

#include "app/run/Session.h"
#include "app/window/TimelineScale.h"
#include "platform/Layer.h"
#include "platform/Screen.h"
#include "platform/TextPainter.h"
#include "platform/WindowGeometry.h"
#include "playfield/Form1.h"
#include "tests/PngReader.h"
#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// The strip's colours as the window draws them (0x00RRGGBB): its background, the ink of its
// facts and notices, and of the forecast's words.
constexpr uint32_t kStripBack = 0x202020;
constexpr uint32_t kStripInk = 0xE8E8E8;
constexpr uint32_t kForecastInk = 0x30E0FF;
// The yellow bar of the pass shown on the timeline.
constexpr uint32_t kShownMark = 0xFFD000;
// The timeline's numbers: of its ends, and of the pass under the pointer.
constexpr uint32_t kEndNumber = 0xA0A0A0;
constexpr uint32_t kPointedNumber = 0xFFFFFF;
// How much of the enemy a ghost shows.
constexpr uint32_t kGhostAlpha = 0x58;

// Walks along the top row and off the right edge, where the columns past 10 stand on the next
// rows' cells; drops through the gap at cells 23 and 33 and paces out of sight for ever between
// the cells of value 2. It is first out of sight at pass 98.
constexpr const char* kBeyondMap =
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,0,2,1,1,1,2,1,1\n1,1,0,1,1,1,1,1,1,1\n"
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n"
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n";
constexpr const char* kBeyondPlonket =
    R"(<plonket><properties Gravity="True" XValue="8" YValue="1" Direction="Left"/>
  <animation frames="3" delay="5"/>
  <nextBlock><if Item="nextBlock" Operand="NotEqual" Value="1">
    <setDirection XValue="Reverse" YValue="0"/></if></nextBlock></plonket>)";
constexpr int64_t kBeyondOutOfSight = 98;

// The enemy's sprite sheet as the program has it built in: three frames 33 x 38 side by side,
// their masks below them, white where the frame does not cover the box.
struct SpriteSheet {
  png_uint_32 Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  SpriteSheet() { Pixels = ReadPixels(VANTLE_SOURCE_DIR "/assets/plonket.png", Width, Height); }
  bool Covers(int32_t frame, int32_t x, int32_t y) const {
    return (Pixels[size_t(38 + y) * Width + size_t(33 * frame + x)] & 0xFFFFFF) != 0xFFFFFF;
  }
  uint32_t Colour(int32_t frame, int32_t x, int32_t y) const {
    return Pixels[size_t(y) * Width + size_t(33 * frame + x)] & 0xFFFFFF;
  }
};

class TimeWindowTest : public VantleWindowTest {
 protected:
  TimeWindowTest() {
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", UsualPlonket(3, 5));
  }

  Snapshot Grab() { return x_->Grab(*x_->AreaOf(*window_)); }

  std::vector<uint32_t> PlayfieldShown() {
    const Snapshot shot = Grab();
    std::vector<uint32_t> playfield;
    for (int32_t y = 4; y < 324; ++y) {
      for (int32_t x = 4; x < 324; ++x) playfield.push_back(shot.At(x, y));
    }
    return playfield;
  }

  // The playfield as a --png of a headless run of so many passes draws it.
  std::vector<uint32_t> PictureOf(int64_t passes) {
    const std::filesystem::path png = level_.Path() / ("pass-" + std::to_string(passes) + ".png");
    const RunResult run = RunVantle("--dir " + ShellQuote(level_.Path()) + " --headless --passes " +
                                    std::to_string(passes) + " --png " + ShellQuote(png));
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    png_uint_32 width = 0, height = 0;
    return ReadPixels(png, width, height);
  }

  void ShowsPass(int64_t pass) {
    const std::vector<uint32_t> expected = PictureOf(pass);
    WaitUntil("the window shows pass " + std::to_string(pass),
              [&] { return PlayfieldShown() == expected; });
  }

  void WaitForRows(size_t rows) {
    WaitUntil(
        "the trace has " + std::to_string(rows) + " rows",
        [&] { return RowsSoFar(TracePath()) >= rows; },
        [&] { return std::to_string(RowsSoFar(TracePath())) + " rows"; });
  }

  // Where a line of the strip below the playfield (0 for the first) shows the text in the ink:
  // the columns at which the text drawn alone in the strip's type is found among the window's
  // pixels. Its first and last columns are left out, where a neighbour's letter may reach in.
  std::vector<int32_t> FoundOnLine(const Snapshot& shot, const std::string& text, uint32_t ink,
                                   int32_t line) {
    const TextPainter type(10);
    const int32_t width = type.Width(text) + 2, height = type.LineHeight();
    Layer alone = MakeLayer(width, height);
    std::fill(alone.Pixels.begin(), alone.Pixels.end(), 0xFF000000 | kStripBack);
    type.Draw(alone, 1, 0, text, 0xFF000000 | ink);
    std::vector<int32_t> found;
    const int32_t top = kStripTop + 1 + line * height;
    if (top + height > shot.Height) return found;
    for (int32_t left = 0; left + width <= shot.Width; ++left) {
      bool same = true;
      for (int32_t y = 0; y < height && same; ++y) {
        for (int32_t x = 1; x + 1 < width && same; ++x) {
          same = shot.At(left + x, top + y) == (alone.Pixels[size_t(y * width + x)] & 0xFFFFFF);
        }
      }
      if (same) found.push_back(left + 1);
    }
    return found;
  }

  // Whether the strip shows the text in the ink: on one line, or wrapped at a space onto the
  // start of the next.
  bool StripShows(const std::string& text, uint32_t ink) {
    const Snapshot shot = Grab();
    for (int32_t line = 0; line < 4; ++line) {
      if (!FoundOnLine(shot, text, ink, line).empty()) return true;
      for (size_t space = text.find(' '); space != std::string::npos;
           space = text.find(' ', space + 1)) {
        const std::vector<int32_t> rest = FoundOnLine(shot, text.substr(space + 1), ink, line + 1);
        if (std::find(rest.begin(), rest.end(), kPlayfieldLeft) != rest.end() &&
            !FoundOnLine(shot, text.substr(0, space), ink, line).empty()) {
          return true;
        }
      }
    }
    return false;
  }

  void WaitForStrip(const std::string& text, uint32_t ink) {
    WaitUntil("the strip says \"" + text + "\"", [&] { return StripShows(text, ink); });
  }

  // Where the timeline's row of numbers shows the number in the ink: the columns at which the
  // digits drawn alone in the overlay's small type are found among the window's pixels.
  static std::vector<int32_t> NumberAt(const Snapshot& shot, int64_t number, uint32_t ink) {
    const TextPainter type(9);
    const std::string text = std::to_string(number);
    const int32_t width = type.Width(text), height = kPassNumbersHeight;
    std::vector<int32_t> found;
    if (kTimelineNumbersTop + height > shot.Height) return found;
    Layer alone = MakeLayer(width, height);
    std::fill(alone.Pixels.begin(), alone.Pixels.end(), 0xFF000000 | kStripBack);
    type.Draw(alone, 0, 0, text, 0xFF000000 | ink);
    for (int32_t left = 0; left + width <= shot.Width; ++left) {
      bool same = true;
      for (int32_t y = 0; y < height && same; ++y) {
        for (int32_t x = 0; x < width && same; ++x) {
          same = shot.At(left + x, kTimelineNumbersTop + y) ==
                 (alone.Pixels[size_t(y * width + x)] & 0xFFFFFF);
        }
      }
      if (same) found.push_back(left);
    }
    return found;
  }

  // Does what change does while the program is stopped, so that it finds every event sent
  // meanwhile at once when it goes on.
  void WhileStopped(const std::function<void()>& change) {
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

  int Close() {
    x_->RequestClose(*window_);
    return ExitStatus();
  }
};

// The window's forecast (G) says when the enemy will walk out of sight while that pass is still
// ahead: held at pass 33, it says pass 98, whether or not the passes charted ahead (--ahead)
// reach that far; held at pass 98 itself it no longer says it.
TEST_F(TimeWindowTest, TheForecastSaysOutOfSightWhileThatPassIsAhead) {
  level_.Write("map.txt", kBeyondMap);
  level_.Write("plonket.xml", kBeyondPlonket);
  const std::string words = "out of sight at pass " + std::to_string(kBeyondOutOfSight);
  for (const char* ahead : {"3000", "20"}) {
    SCOPED_TRACE(std::string("--ahead ") + ahead);
    OpenWindow({"--status", "--ahead", ahead, "--break", "enter:9,1,out-of-sight"});
    WaitForRows(33);
    ASSERT_EQ(SettledRows(), 33u);
    // G keeps the notice of the hold; a key of nobody's takes it away, and the forecast's line
    // has room.
    Type({"g", "x"});
    WaitForStrip(words, kForecastInk);
    Type({"F5"});
    WaitForRows(kBeyondOutOfSight);
    ASSERT_EQ(SettledRows(), static_cast<size_t>(kBeyondOutOfSight));
    Type({"x"});
    WaitForStrip("never stops: repeats every 68 passes", kForecastInk);
    EXPECT_FALSE(StripShows(words, kForecastInk));
    EXPECT_EQ(Close(), 0);
  }
}

// --break out-of-sight holds the run once, at the pass the enemy first goes out of sight; F5
// then runs on while it stays out, through round after round, holding nowhere.
TEST_F(TimeWindowTest, BreakOutOfSightHoldsOnceAndF5RunsOnWhileItStaysOut) {
  level_.Write("map.txt", kBeyondMap);
  level_.Write("plonket.xml", kBeyondPlonket);
  OpenWindow({"--break", "out-of-sight"});
  WaitForRows(kBeyondOutOfSight);
  EXPECT_EQ(SettledRows(), static_cast<size_t>(kBeyondOutOfSight));
  Type({"F5"});
  WaitForRows(kBeyondOutOfSight + 5 * 68);
  EXPECT_EQ(Close(), 0);
}

// With O, held at pass 66 of the sample room with ghosts every 22 passes, the ghost of pass 66
// itself is drawn, over the one of pass 44: where the two overlap on the enemy and no other
// ghost reaches, the window shows both blended over the enemy, pass 66's on top. (The ghost of
// the pass shown alone would not be seen: it is the enemy itself.)
TEST_F(TimeWindowTest, TheGhostOfThePassShownIsDrawn) {
  constexpr int64_t kSpacing = 22;
  for (const char* file : {"map.txt", "plonket.xml"}) {
    level_.Write(file, Slurp(std::filesystem::path(VANTLE_SOURCE_DIR) / "levels/room" / file));
  }
  const std::vector<Traced> trace = TraceOf(level_.Path(), 1000);
  const int64_t shown = Entries(trace, 5, 5).at(0);
  ASSERT_EQ(shown % kSpacing, 0) << "the pass held has a ghost";
  OpenWindow({"--break", "enter:5,5", "--ghosts", std::to_string(kSpacing)});
  WaitForRows(size_t(shown));
  ASSERT_EQ(SettledRows(), size_t(shown));
  const std::vector<uint32_t> plain = PictureOf(shown);

  // Every ghost O draws: along the trail of 300 passes and one round ahead (the room repeats
  // every 398 passes from pass 198).
  std::vector<int64_t> ghosts;
  for (int64_t pass = std::max<int64_t>(kSpacing, shown - 299); pass <= 198 + 398;
       pass += kSpacing) {
    if (pass % kSpacing == 0) ghosts.push_back(pass);
  }
  const SpriteSheet sheet;
  const auto covers = [&](int64_t pass, int32_t x, int32_t y) {
    const Traced& at = trace[size_t(pass)];
    const int32_t dx = x - at.X, dy = y - at.Y;
    return dx >= 0 && dx < 33 && dy >= 0 && dy < 38 && sheet.Covers(at.Frame, dx, dy);
  };
  const auto colour = [&](int64_t pass, int32_t x, int32_t y) {
    const Traced& at = trace[size_t(pass)];
    return sheet.Colour(at.Frame, x - at.X, y - at.Y);
  };
  // The pixels on the enemy that the ghosts of the pass shown and of the one before alone
  // cover, with the colour each would have with and without the ghost of the pass shown.
  struct Due {
    int32_t X, Y;
    uint32_t With, Without;
  };
  std::vector<Due> due;
  const int64_t before = shown - kSpacing;
  const Traced& enemy = trace[size_t(shown)];
  for (int32_t y = enemy.Y; y < enemy.Y + 38; ++y) {
    for (int32_t x = enemy.X; x < enemy.X + 33; ++x) {
      if (!covers(shown, x, y) || !covers(before, x, y)) continue;
      bool others = false;
      for (const int64_t ghost : ghosts) {
        others = others || (ghost != shown && ghost != before && covers(ghost, x, y));
      }
      if (others) continue;
      const uint32_t under = plain[size_t(y * 320 + x)];
      const uint32_t mine = kGhostAlpha << 24 | colour(shown, x, y);
      const uint32_t older = kGhostAlpha << 24 | colour(before, x, y);
      due.push_back(
          Due{x, y, BlendOverOpaque(BlendOver(mine, older), under), BlendOverOpaque(older, under)});
    }
  }
  const size_t telling = static_cast<size_t>(
      std::count_if(due.begin(), due.end(), [](const Due& d) { return d.With != d.Without; }));
  ASSERT_GT(telling, 20u) << "pixels where the ghost of the pass shown makes a difference";

  Type({"o"});
  std::string wrong;
  WaitUntil(
      "the window shows both ghosts over the enemy",
      [&] {
        const std::vector<uint32_t> now = PlayfieldShown();
        wrong.clear();
        for (const Due& d : due) {
          const uint32_t seen = now[size_t(d.Y * 320 + d.X)];
          if (seen != d.With && wrong.empty()) {
            std::ostringstream say;
            say << std::hex << "at " << std::dec << d.X << "," << d.Y << std::hex << ": " << seen
                << ", not " << d.With << (seen == d.Without ? " (no ghost of the pass shown)" : "");
            wrong = say.str();
          }
        }
        return wrong.empty();
      },
      [&] { return wrong; });
  EXPECT_EQ(Close(), 0);
}

// The timeline's yellow bar stands on the pass shown from pass 1 on: held at pass 1 it is at
// the timeline's first column, at pass 2 too (a column holds several passes); before the first
// pass there is none.
TEST_F(TimeWindowTest, TheTimelineMarksThePassShownFromPassOne) {
  OpenWindow({"--status"});
  WaitForRows(30);
  Type({"space", "Home"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  const TimelineScale across(1, furthest + 3000);
  const auto marked = [&](int32_t column) {
    const Snapshot shot = Grab();
    for (int32_t y = across.Top(); y < across.Top() + across.Height(); ++y) {
      if (shot.At(column, y) != kShownMark) return false;
    }
    return true;
  };
  const auto anywhere = [&] {
    for (int32_t x = across.Left(); x <= across.Right(); ++x) {
      if (marked(x)) return true;
    }
    return false;
  };
  WaitUntil("no pass is marked before the first", [&] { return !anywhere(); });
  for (const int64_t pass : {int64_t{1}, int64_t{2}}) {
    Type({"Right"});
    ShowsPass(pass);
    WaitUntil("the timeline marks pass " + std::to_string(pass),
              [&] { return marked(across.XOf(pass)); });
  }
  EXPECT_EQ(Close(), 0);
}

// Below the timeline's line its first and last passes are numbered at its ends; the pass under
// the pointer is numbered below the pointer while it is over the timeline, its line or its row
// of numbers, near the ends too, the end it would cover giving way; over the playfield, or out
// of the window below the row of numbers, no pass is numbered. Pointing goes to no pass; a click
// on the row of numbers goes to the pass there.
TEST_F(TimeWindowTest, TheTimelineNumbersItsEndsAndThePassUnderThePointer) {
  OpenWindow({"--status"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  const TimelineScale across(1, furthest + 3000, true);
  const TextPainter type(9);
  const auto has = [](const std::vector<int32_t>& columns, int32_t column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
  };
  const int32_t lastLeft = across.Right() + 1 - type.Width(std::to_string(across.Last()));
  const auto firstShown = [&](const Snapshot& shot) {
    return has(NumberAt(shot, 1, kEndNumber), across.Left());
  };
  const auto lastShown = [&](const Snapshot& shot) {
    return has(NumberAt(shot, across.Last(), kEndNumber), lastLeft);
  };
  WaitUntil("the timeline's ends are numbered", [&] {
    const Snapshot shot = Grab();
    return firstShown(shot) && lastShown(shot);
  });
  // Below the pointer: the number's box holds the pointer's column.
  const auto under = [&](const Snapshot& shot, int64_t pass, int32_t x) {
    const int32_t width = type.Width(std::to_string(pass));
    for (const int32_t left : NumberAt(shot, pass, kPointedNumber)) {
      if (left <= x && x < left + width) return true;
    }
    return false;
  };
  const std::string window = std::to_string(*window_);
  const struct {
    int32_t X, Y;
    bool FirstShown, LastShown;
  } points[] = {
      {across.Left() + 8, 368, false, true},  // near the first
      {across.Left() + 120, 368, true, true},
      {across.Left() + 200, kTimelineNumbersTop + 5, true, true},  // on the numbers
      {across.Left() + 2, 368, false, true},
      {across.Right() - 1, kTimelineNumbersTop + 10, true, false},
  };
  for (const auto& point : points) {
    Xdotool({"mousemove", "--window", window, std::to_string(point.X), std::to_string(point.Y)});
    const int64_t pass = across.PassAt(point.X);
    SCOPED_TRACE("pass " + std::to_string(pass));
    Snapshot shot = Grab();
    WaitUntil("pass " + std::to_string(pass) + " is numbered under the pointer", [&] {
      shot = Grab();
      return under(shot, pass, point.X);
    });
    EXPECT_EQ(firstShown(shot), point.FirstShown) << "the first pass's number";
    EXPECT_EQ(lastShown(shot), point.LastShown) << "the last pass's number";
  }
  const auto nonePointed = [&] {
    const Snapshot shot = Grab();
    for (int32_t y = kTimelineNumbersTop; y < shot.Height; ++y) {
      for (int32_t x = 0; x < shot.Width; ++x) {
        if (shot.At(x, y) == kPointedNumber) return false;
      }
    }
    return firstShown(shot) && lastShown(shot);
  };
  // The numbers' row is the window's last: the pointer leaves it downwards from there.
  const std::optional<WindowArea> area = x_->AreaOf(*window_);
  ASSERT_TRUE(area);
  Xdotool({"mousemove", "--window", window, "160", std::to_string(kTimelineNumbersTop + 9)});
  WaitUntil("the pass under the pointer is numbered",
            [&] { return !NumberAt(Grab(), across.PassAt(160), kPointedNumber).empty(); });
  Xdotool(
      {"mousemove", std::to_string(area->X + 160), std::to_string(area->Y + area->Height + 30)});
  WaitUntil("no pass is numbered once the pointer left the window", nonePointed);
  Xdotool({"mousemove", "--window", window, "160", "368"});
  WaitUntil("the pass under the pointer is numbered again",
            [&] { return !NumberAt(Grab(), across.PassAt(160), kPointedNumber).empty(); });
  Xdotool({"mousemove", "--window", window, "100", "100"});
  WaitUntil("no pass is numbered over the playfield", nonePointed);
  EXPECT_EQ(SettledRows(), static_cast<size_t>(furthest)) << "pointing ran no pass";
  EXPECT_TRUE(PlayfieldShown() == PictureOf(furthest));
  const int32_t clicked = across.XOf(furthest / 3);
  Xdotool({"mousemove", "--window", window, std::to_string(clicked),
           std::to_string(kTimelineNumbersTop + 5), "click", "1"});
  ShowsPass(across.PassAt(clicked));
  EXPECT_EQ(Close(), 0);
}

// Zoomed to scale 2 (Ctrl+=), the window with the row of numbers is 652 x 768 and magnifies the
// timeline whole: the pointer over the numbers' row at the new scale numbers the pass under it,
// and a click there goes to that pass.
TEST_F(TimeWindowTest, ZoomedTheTimelinesNumbersAreUnderThePointerAtTheNewScale) {
  OpenWindow({"--status"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  Type({"ctrl+equal"});
  std::optional<WindowArea> area;
  WaitUntil(
      "the window is zoomed to scale 2",
      [&] {
        area = x_->AreaOf(*window_);
        return area && area->Width == 2 * kWindowInsideWidth &&
               area->Height == 2 * (kPlainInsideHeight + kPassNumbersHeight);
      },
      [&] {
        return area ? std::to_string(area->Width) + " x " + std::to_string(area->Height) : "";
      });
  // The layer at scale 1, as the window's pixels magnify it: every other pixel of every other
  // row.
  const auto unzoomed = [&] {
    const Snapshot shot = Grab();
    Snapshot one{shot.Width / 2, shot.Height / 2, {}};
    for (int32_t y = 0; y < one.Height; ++y) {
      for (int32_t x = 0; x < one.Width; ++x) one.Pixels.push_back(shot.At(2 * x, 2 * y));
    }
    return one;
  };
  const TimelineScale across(1, furthest + 3000, true);
  const int32_t column = across.Left() + 200;
  const int64_t pass = across.PassAt(column);
  Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(2 * column + 1),
           std::to_string(2 * (kTimelineNumbersTop + 6))});
  WaitUntil("pass " + std::to_string(pass) + " is numbered under the pointer", [&] {
    const Snapshot one = unzoomed();
    const int32_t width = TextPainter(9).Width(std::to_string(pass));
    for (const int32_t left : NumberAt(one, pass, kPointedNumber)) {
      if (left <= column && column < left + width) return true;
    }
    return false;
  });
  Xdotool({"click", "1"});
  const std::vector<uint32_t> expected = PictureOf(pass);
  WaitUntil("the window shows pass " + std::to_string(pass), [&] {
    const Snapshot one = unzoomed();
    std::vector<uint32_t> playfield;
    for (int32_t y = 4; y < 324; ++y) {
      for (int32_t x = 4; x < 324; ++x) playfield.push_back(one.At(x, y));
    }
    return playfield == expected;
  });
  EXPECT_EQ(Close(), 0);
}

// A drag keeps the timeline's passes where they were when it began, also when it runs past the
// right end into passes not run yet: there it goes to the last pass, and back (over the
// playfield, off the timeline's rows) it goes to the pass the column had at the start, numbered
// under the pointer. Released, the timeline reaches on from the furthest pass, its new last pass
// numbered at its end.
TEST_F(TimeWindowTest, ADragPastTheEndKeepsTheTimelinesPasses) {
  OpenWindow({"--status"});
  WaitForRows(150);
  Type({"space"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  const TimelineScale across(1, furthest + 3000, true);
  const std::string window = std::to_string(*window_);
  Xdotool({"mousemove", "--window", window, std::to_string(across.XOf(furthest / 2)), "368",
           "mousedown", "1"});
  Xdotool({"mousemove", "--window", window, std::to_string(across.Right() + 2), "368"});
  ShowsPass(across.Last());
  const int32_t back = across.XOf(furthest + 1500);
  Xdotool({"mousemove", "--window", window, std::to_string(back), "200"});
  ShowsPass(across.PassAt(back));
  WaitUntil("the pass dragged to is numbered under the pointer",
            [&] { return !NumberAt(Grab(), across.PassAt(back), kPointedNumber).empty(); });
  Xdotool({"mouseup", "1"});
  const TimelineScale after(1, across.Last() + 3000, true);
  const int32_t lastLeft = after.Right() + 1 - TextPainter(9).Width(std::to_string(after.Last()));
  WaitUntil("the timeline reaches on from the furthest pass", [&] {
    const std::vector<int32_t> at = NumberAt(Grab(), after.Last(), kEndNumber);
    return std::find(at.begin(), at.end(), lastLeft) != at.end();
  });
  EXPECT_EQ(SettledRows(), static_cast<size_t>(across.Last())) << "run on to the end, once";
  EXPECT_EQ(Close(), 0);
}

// The plain window keeps the game's window's 326 x 373: G shows the timeline on the strip's
// last rows with no row of numbers, and pointing at it changes no pixel of the window.
TEST_F(TimeWindowTest, ThePlainWindowsTimelineHasNoRowOfNumbers) {
  OpenWindow({});
  WaitForRows(150);
  Type({"space", "g"});
  const auto furthest = static_cast<int64_t>(SettledRows());
  const TimelineScale across(1, furthest + 3000);
  const std::string window = std::to_string(*window_);
  Xdotool({"mousemove", "--window", window, "100", "100"});
  // The line's middle row shows the passes from end to end but for the marks on it.
  Snapshot before = Grab();
  WaitUntil("the timeline is drawn on the strip's last rows", [&] {
    before = Grab();
    int32_t line = 0;
    for (int32_t x = across.Left(); x <= across.Right(); ++x) {
      const uint32_t pixel = before.At(x, kTimelineTop + 4);
      line += pixel == 0x585858 || pixel == 0x4868A8;
    }
    return line > kPlayfieldSide / 2;
  });
  EXPECT_EQ(before.Width, kWindowInsideWidth);
  EXPECT_EQ(before.Height, kPlainInsideHeight);
  // Once the forecast the overlay words in the strip is whole, nothing changes any more.
  for (int still = 0; still < 3;) {
    std::this_thread::sleep_for(200ms);
    Snapshot again = Grab();
    still = again.Pixels == before.Pixels ? still + 1 : 0;
    before = std::move(again);
  }
  for (const int32_t x : {across.XOf(furthest / 2), across.Left() + 2}) {
    Xdotool({"mousemove", "--window", window, std::to_string(x), "368"});
    std::this_thread::sleep_for(300ms);
    const Snapshot shot = Grab();
    EXPECT_TRUE(shot.Pixels == before.Pixels) << "pointing at column " << x << " drew something";
  }
  EXPECT_EQ(Close(), 0);
}

}  // namespace

namespace {

using namespace window_test;

// A hash of a playfield's pixels, as the window shows them.
size_t HashOf(const std::vector<uint32_t>& pixels) {
  return std::hash<std::string_view>{}(std::string_view(
      reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(uint32_t)));
}

// Keeps the hash of every pass's picture of a run, with the passes that drew it.
class PicturesSeen final : public PassObserver {
 public:
  bool WantsPicture(int64_t) const override { return true; }
  void PassEnded(const PassReport& pass) override {
    if (!pass.Playfield) return;
    std::vector<uint32_t> pixels = pass.Playfield->Pixels();
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    Passes[HashOf(pixels)].push_back(pass.Pass);
  }
  std::map<size_t, std::vector<int64_t>> Passes;
};

// Paused at eight passes a sleep, the window shows the pass it holds on; held Backspace then
// goes back eight passes at each sleep, as the run went forward: every picture the window shows
// on the way back is that of a pass a multiple of eight before the one it started from.
TEST_F(TimeWindowTest, HeldBackspaceGoesBackAsFastAsTheRunGoesForward) {
  OpenWindow({});
  Type({"plus", "plus", "plus"});  // x8
  WaitForRows(1200);
  Type({"space"});
  const auto from = static_cast<int64_t>(SettledRows());

  // The pictures of the passes up to there, drawn by the real frame loop.
  PicturesSeen pictures;
  {
    std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, level_.Path());
    Session session(form, from, true);
    session.Observe(pictures);
    session.Run();
  }
  // The start, before pass 1: the blocks alone, as a run whose enemy is out of sight draws them.
  TempDir away;
  away.Write("map.txt", kPacingFloor);
  away.Write("plonket.xml", UsualPlonket(30, 5));
  const RunResult start =
      RunVantle("--dir " + ShellQuote(away.Path()) + " --headless --passes 1 --png " +
                ShellQuote(away.Path() / "start.png"));
  ASSERT_EQ(start.ExitStatus, 0) << start.Err;
  png_uint_32 width = 0, height = 0;
  const std::vector<uint32_t> blocks = ReadPixels(away.Path() / "start.png", width, height);

  Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  // The paused window shows the pass it holds on, though a pause between two sleeps comes in
  // a pass that was not to be drawn.
  ShowsPass(from);
  size_t last = HashOf(PlayfieldShown());
  Xdotool({"keydown", "BackSpace"});
  std::vector<std::vector<int64_t>> seen;  // the passes each picture seen may be
  WaitUntil("the window has rewound to the start", [&] {
    const std::vector<uint32_t> now = PlayfieldShown();
    if (now == blocks) return true;
    const size_t hash = HashOf(now);
    const auto found = pictures.Passes.find(hash);
    if (found != pictures.Passes.end() && hash != last) seen.push_back(found->second);
    last = hash;
    return false;
  });
  Xdotool({"keyup", "BackSpace"});
  ASSERT_GE(seen.size(), 5u) << "pictures seen on the way back";
  size_t stepped = 0;
  for (const std::vector<int64_t>& passes : seen) {
    stepped += std::any_of(passes.begin(), passes.end(),
                           [&](int64_t pass) { return (from - pass) % 8 == 0; });
  }
  EXPECT_EQ(stepped, seen.size()) << "pictures of passes a multiple of 8 back from " << from;
  EXPECT_EQ(Close(), 0);
}

// Space or F5 that comes with a click on the timeline far ahead, before the long seek it asks
// for has run its passes (all of them by the rules, the trace written), does not let the run go
// on past the pass sought: the window holds there, and the trace ends there. The program is
// stopped while the click and the key are sent, so that it finds both in one look at the
// window's events.
TEST_F(TimeWindowTest, SpaceOrF5DuringALongSeekHoldsOnThePassSought) {
  constexpr int64_t kFar = 200000;
  for (const char* key : {"space", "F5"}) {
    SCOPED_TRACE(key);
    OpenWindow({"--status", "--ahead", std::to_string(2 * kFar)});
    WaitForRows(30);
    Type({"space"});
    const auto furthest = static_cast<int64_t>(SettledRows());
    const TimelineScale across(1, furthest + 2 * kFar);
    const int32_t x = across.XOf(furthest + kFar);
    const int64_t sought = across.PassAt(x);
    Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(x), "368"});
    WhileStopped([&] { Xdotool({"click", "1", "key", key}); });
    WaitForRows(size_t(sought));
    ShowsPass(sought);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(RowsSoFar(TracePath()), size_t(sought)) << "the run holds on the pass sought";
    EXPECT_TRUE(PlayfieldShown() == PictureOf(sought));
    EXPECT_EQ(Close(), 0);
  }
}

// A breakpoint F9 took away again is forgotten: Shift+F5 then says there is none before the pass
// shown and stays there, instead of going back to the passes that entered its cell.
TEST_F(TimeWindowTest, ABreakpointTakenAwayIsForgottenByShiftF5) {
  const std::vector<Traced> trace = TraceOf(level_.Path(), 3000);
  const std::vector<int64_t> entries = Entries(trace, 7, 5);
  ASSERT_GE(entries.size(), 3u);
  OpenWindow({"--status"});
  Type({"space", "Home"});
  Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(4 + 6 * 32 + 16),
           std::to_string(4 + 4 * 32 + 16)});
  Type({"F9", "space"});
  WaitForRows(size_t(entries[0]));
  ASSERT_EQ(SettledRows(), size_t(entries[0]));
  Type({"F9"});
  WaitForStrip("breakpoint removed from column 7, row 5", kStripInk);
  Type({"F5"});
  WaitForRows(size_t(entries[2]) + 40);
  Type({"space"});
  const auto paused = static_cast<int64_t>(SettledRows());
  ShowsPass(paused);
  Type({"shift+F5"});
  WaitForStrip("no breakpoint before pass " + std::to_string(paused), kStripInk);
  EXPECT_TRUE(PlayfieldShown() == PictureOf(paused));
  EXPECT_EQ(Close(), 0);
}

}  // namespace

namespace {

using namespace window_test;

// The timeline's line (0x00RRGGBB): the passes ahead and those reached, which its middle row
// holds from end to end.
constexpr uint32_t kAheadLine = 0x585858;
constexpr uint32_t kReachedLine = 0x4868A8;
// The ink of a fault in the strip.
constexpr uint32_t kFaultInk = 0xFFB0B0;

// A save that no longer reads, with the status line shown, leaves the fault in the strip and
// nothing of the old run's timeline under it, whether its message takes as many lines as the
// status line did (the map's) or more (the definition's), with the overlay or without; the next
// good save brings the timeline back.
TEST_F(TimeWindowTest, ASaveThatNoLongerReadsLeavesNoOldTimeline) {
  // How many pixels of the timeline's middle row show its line: all but its marks when it is
  // drawn, a few at most of a text's smoothed edges when it is not.
  int32_t seen = 0;
  const auto line = [&] {
    const Snapshot shot = Grab();
    seen = 0;
    for (int32_t x = 0; x < kWindowInsideWidth; ++x) {
      const uint32_t pixel = shot.At(x, kTimelineTop + 4);
      seen += pixel == kAheadLine || pixel == kReachedLine;
    }
    return seen;
  };
  const auto fault = [&] {
    const Snapshot shot = Grab();
    for (int32_t y = kStripTop; y < shot.Height; ++y) {
      for (int32_t x = 0; x < kWindowInsideWidth; ++x) {
        if (shot.At(x, y) == kFaultInk) return true;
      }
    }
    return false;
  };
  const auto said = [&] { return std::to_string(seen) + " pixels of the line"; };
  const struct {
    const char* File;
    const char* Broken;
    std::string Good;
  } saves[] = {
      {"map.txt", "1,x\n", kPacingFloor},
      {"plonket.xml", "<plonket><properties XValue=\"4\"", UsualPlonket(3, 5)},
  };
  OpenWindow({"--watch"});
  for (const bool overlay : {false, true}) {
    if (overlay) Type({"g"});  // over the grid the strip draws again only what reads otherwise
    for (const auto& save : saves) {
      SCOPED_TRACE(std::string(save.File) + (overlay ? " with the overlay" : ""));
      WaitForRows(100);
      WaitUntil(
          "the timeline is shown", [&] { return line() > 250; }, said);
      SaveByRename(save.File, save.Broken);
      WaitUntil("the fault is shown", fault);
      WaitUntil(
          "nothing of the timeline is left", [&] { return line() < 10; }, said);
      SaveByRename(save.File, save.Good);
      WaitUntil(
          "the timeline is shown again", [&] { return line() > 250; }, said);
      WaitUntil("the fault is gone", [&] { return !fault(); });
    }
  }
  EXPECT_EQ(Close(), 0);
}

}  // namespace
