// The real program in a real window: each test starts its own Xvfb, runs vantle on it in the
// background and watches the window through X11 as a user would see it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/PngImage.h"
#include "tests/GifPlayer.h"
#include "tests/PngReader.h"
#include "tests/TestFiles.h"
#include "tests/VantleWindowTest.h"
#include "tests/XDisplay.h"

namespace {

using namespace window_test;

// The window's layout at scale 1.
constexpr int32_t InsideWidth = 326;
constexpr int32_t InsideHeight = 373;
constexpr int32_t PlayfieldLeft = 4;
constexpr int32_t PlayfieldTop = 4;
constexpr int32_t PlayfieldSize = 320;
constexpr int32_t CellSize = 32;
constexpr int32_t SpriteWidth = 33;
constexpr int32_t SpriteHeight = 38;
constexpr int32_t FrameCount = 3;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;

// A passes limit the tests never reach: only a close request or a lost display ends the run.
const std::string Endless = "1000000000";

// The test level, row r of the map on line r. The lone blocks at (4, 3) and (9, 8) tell rows
// from columns. The enemy starts on the upper floor, walks right off its end, drops to the
// bottom and paces there: it never leaves the walls.
constexpr int LevelMap[10][10] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

const std::string LevelEnemy = UsualPlonket(3, 5);

const char* const TraceHeader =
    "pass,cell_x,cell_y,offset_x,offset_y,direction_x,direction_y,x,y,frame";

std::string MapText() {
  std::string text;
  for (const auto& row : LevelMap) {
    for (int c = 0; c < 10; ++c) text += std::to_string(row[c]) + (c < 9 ? "," : "\n");
  }
  return text;
}

Picture ReadAsset(const std::string& name) {
  std::ifstream in(std::string(VANTLE_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) throw std::runtime_error("cannot read assets/" + name);
  return DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), White);
}

std::string Hex(uint32_t color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", color);
  return text;
}

// A rectangle of pixels; an empty one has no width.
struct Box {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  void Add(int32_t x, int32_t y) {
    if (Width == 0) {
      *this = Box{x, y, 1, 1};
      return;
    }
    const int32_t right = std::max(Left + Width, x + 1);
    const int32_t bottom = std::max(Top + Height, y + 1);
    Left = std::min(Left, x);
    Top = std::min(Top, y);
    Width = right - Left;
    Height = bottom - Top;
  }
  std::string Text() const {
    return Width == 0 ? std::string("nothing")
                      : std::to_string(Width) + " x " + std::to_string(Height) + " at (" +
                            std::to_string(Left) + ", " + std::to_string(Top) + ")";
  }
  bool operator==(const Box&) const = default;
};

// Where the figure lies inside its 33 x 38 box in each frame: the black pixels of its mask.
std::vector<Box> FigureBoxes(const Picture& sheet) {
  std::vector<Box> boxes(FrameCount);
  for (int32_t frame = 0; frame < FrameCount; ++frame) {
    for (int32_t y = 0; y < SpriteHeight; ++y) {
      for (int32_t x = 0; x < SpriteWidth; ++x) {
        if (sheet.Pixel(SpriteWidth * frame + x, SpriteHeight + y) == 0) boxes[frame].Add(x, y);
      }
    }
  }
  return boxes;
}

// The playfield with the map drawn and no enemy: blocks on white.
uint32_t MapPixel(const Picture& block, int32_t x, int32_t y) {
  return LevelMap[y / CellSize][x / CellSize] != 0 ? block.Pixel(x % CellSize, y % CellSize)
                                                   : White;
}

struct TraceRow {
  int64_t Pass = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Frame = 0;
};

std::vector<TraceRow> ReadTrace(const std::filesystem::path& path) {
  std::istringstream text(Slurp(path));
  std::string line;
  std::getline(text, line);
  if (line != TraceHeader) throw std::runtime_error("the trace begins with '" + line + "'");
  std::vector<TraceRow> rows;
  while (std::getline(text, line)) {
    std::vector<int64_t> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(std::stoll(field));
    if (fields.size() != 10) throw std::runtime_error("trace row '" + line + "'");
    rows.push_back(TraceRow{fields[0], static_cast<int32_t>(fields[7]),
                            static_cast<int32_t>(fields[8]), static_cast<int32_t>(fields[9])});
  }
  return rows;
}

// The moments at which the tests act on a running program.
enum class Moment {
  WindowExists,  // the window has been made and is not shown yet: the program is starting up
  WindowShown,   // the window is on the screen: the frame loop is starting
  ManyPasses,    // a hundred passes have been traced
};

std::string MomentName(Moment moment) {
  switch (moment) {
    case Moment::WindowExists:
      return "WindowExists";
    case Moment::WindowShown:
      return "WindowShown";
    case Moment::ManyPasses:
      return "ManyPasses";
  }
  return "?";
}

void PrintTo(Moment moment, std::ostream* out) {
  *out << MomentName(moment);
}

// One test's level directory, with the test level in it, and the program on its X server.
class WindowTest : public VantleWindowTest {
 protected:
  explicit WindowTest(const std::string& screen = "1024x768x24") : VantleWindowTest(screen) {
    level_.Write("map.txt", MapText());
    level_.Write("plonket.xml", LevelEnemy);
  }

  std::filesystem::path LogPath() const { return level_.Path() / "log.txt"; }

  XWindowId WaitFor(Moment moment) {
    const XWindowId window = WaitForWindow(moment != Moment::WindowExists);
    if (moment == Moment::ManyPasses) {
      WaitUntil("a hundred passes are traced", [&] { return RowsSoFar(TracePath()) >= 100; });
    }
    return window;
  }
};

// What the window showed: the background around the playfield and the playfield's pixels.
struct WindowPicture {
  std::vector<uint32_t> Playfield;     // 320 x 320
  std::optional<uint32_t> Background;  // when every pixel around the playfield is this colour
  std::string Fault;                   // a magnified pixel that is not one colour
  uint32_t Pixel(int32_t x, int32_t y) const { return Playfield[y * PlayfieldSize + x]; }
};

WindowPicture ReadWindow(const Snapshot& shot, int32_t scale) {
  WindowPicture picture;
  picture.Playfield.resize(PlayfieldSize * PlayfieldSize);
  picture.Background = shot.At(0, 0);
  const int32_t left = PlayfieldLeft * scale;
  const int32_t top = PlayfieldTop * scale;
  for (int32_t y = 0; y < shot.Height; ++y) {
    for (int32_t x = 0; x < shot.Width; ++x) {
      const bool inPlayfield = x >= left && y >= top && x < left + PlayfieldSize * scale &&
                               y < top + PlayfieldSize * scale;
      const uint32_t shown = shot.At(x, y);
      if (!inPlayfield) {
        if (shown != picture.Background) picture.Background.reset();
        continue;
      }
      const int32_t px = (x - left) / scale;
      const int32_t py = (y - top) / scale;
      const uint32_t first = shot.At(left + px * scale, top + py * scale);
      if (shown != first && picture.Fault.empty()) {
        picture.Fault = "playfield pixel (" + std::to_string(px) + ", " + std::to_string(py) +
                        ") is not one colour at scale " + std::to_string(scale);
      }
      picture.Playfield[py * PlayfieldSize + px] = first;
    }
  }
  return picture;
}

bool IsLightGrey(uint32_t color) {
  const int r = (color >> 16) & 0xFF;
  const int g = (color >> 8) & 0xFF;
  const int b = color & 0xFF;
  return std::min({r, g, b}) >= 0xB0 && std::max({r, g, b}) <= 0xE8 &&
         std::max({r, g, b}) - std::min({r, g, b}) <= 0x10;
}

// The pixels of the playfield that the map alone does not explain.
Box Unexplained(const WindowPicture& picture, const Picture& block) {
  Box box;
  for (int32_t y = 0; y < PlayfieldSize; ++y) {
    for (int32_t x = 0; x < PlayfieldSize; ++x) {
      if (picture.Pixel(x, y) != MapPixel(block, x, y)) box.Add(x, y);
    }
  }
  return box;
}

class WindowScaleTest : public WindowTest, public ::testing::WithParamInterface<int32_t> {};

// The window shows the map's blocks exactly where the map puts them, white elsewhere, the
// grey window background around the playfield, and the enemy's figure where the trace says
// the enemy was in one of the passes.
TEST_P(WindowScaleTest, ShowsTheMapAndTheEnemyWhereTheTraceHasIt) {
  const int32_t scale = GetParam();
  const Picture block = ReadAsset("block.png");
  const std::vector<Box> figures = FigureBoxes(ReadAsset("plonket.png"));
  Start({"--passes", "400", "--scale", std::to_string(scale)});
  const XWindowId window = WaitForWindow(true);

  const WindowArea area = *x_->AreaOf(window);
  EXPECT_EQ(area.Width, InsideWidth * scale);
  EXPECT_EQ(area.Height, InsideHeight * scale);
  EXPECT_EQ(x_->FixedSizeOf(window), std::nullopt) << "the window is resizable";
  EXPECT_FALSE(x_->AsksForPosition(window)) << "the window manager chooses the window's position";

  // Until the first repaint the window shows the black screen behind it, and the first
  // repaint shows the blocks alone: wait for a frame of the loop, with more than the map.
  Snapshot shot;
  WindowPicture shown;
  Box enemy;
  WaitUntil(
      "the window shows more than the map",
      [&] {
        const std::optional<WindowArea> now = x_->AreaOf(window);
        if (!now) return false;
        shot = x_->Grab(*now);
        shown = ReadWindow(shot, scale);
        enemy = Unexplained(shown, block);
        return shot.At(0, 0) != Black && enemy.Width > 0;
      },
      [&] { return "window corner " + Hex(shot.At(0, 0)) + ", unlike the map " + enemy.Text(); });
  EXPECT_EQ(shown.Fault, "");
  ASSERT_TRUE(shown.Background) << "the window's background around the playfield is not one colour";
  EXPECT_TRUE(IsLightGrey(*shown.Background)) << "the background is " << Hex(*shown.Background);
  EXPECT_LE(enemy.Width, SpriteWidth) << "pixels unlike the map's: " << enemy.Text();
  EXPECT_LE(enemy.Height, SpriteHeight) << "pixels unlike the map's: " << enemy.Text();

  // The rest of the 400 passes, of 10 ms each, still has to run.
  ASSERT_EQ(ExitStatus(WindowLimit), 0);
  EXPECT_EQ(Err(), "");
  const std::vector<TraceRow> trace = ReadTrace(TracePath());
  ASSERT_EQ(trace.size(), 400u);
  bool traced = false;
  for (const TraceRow& row : trace) {
    const Box& figure = figures.at(static_cast<size_t>(row.Frame));
    const Box expected{row.X - CellSize + figure.Left, row.Y - CellSize + figure.Top, figure.Width,
                       figure.Height};
    traced = traced || expected == enemy;
  }
  EXPECT_TRUE(traced) << "the figure covers " << enemy.Text()
                      << ", where no pass of the trace put the enemy's frame";
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScaleTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// A --scale whose window the screen (1024 x 768 here) cannot hold opens at the largest scale
// that fits, saying so once; one that fits opens as asked, silently. The window lies wholly on
// the screen either way.
TEST_F(WindowTest, AScaleLargerThanTheScreenOpensAtTheLargestThatFits) {
  struct Case {
    std::vector<std::string> Options;
    int32_t Width, Height;
    std::string Err;
  };
  const Case cases[] = {
      {{"--scale", "8"},
       652,
       746,
       "vantle: --scale 8 does not fit the screen (1024 x 768): the window opens at scale 2\n"},
      {{"--panel", "--scale", "2"},
       646,
       373,
       "vantle: --scale 2 does not fit the screen (1024 x 768): the window opens at scale 1\n"},
      {{"--scale", "2"}, 652, 746, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.Options;
    options.insert(options.end(), {"--passes", Endless});
    Start(options);
    const XWindowId window = WaitForWindow(true);
    const std::optional<WindowArea> area = x_->AreaOf(window);
    ASSERT_TRUE(area);
    const std::string named = c.Options[1];
    EXPECT_EQ(area->Width, c.Width) << named;
    EXPECT_EQ(area->Height, c.Height) << named;
    EXPECT_GE(area->X, 0) << named;
    EXPECT_GE(area->Y, 0) << named;
    EXPECT_LE(area->X + area->Width, 1024) << named;
    EXPECT_LE(area->Y + area->Height, 768) << named;
    x_->RequestClose(window);
    EXPECT_EQ(ExitStatus(), 0) << named;
    EXPECT_EQ(Err(), c.Err) << named;
  }
}

// On a screen of 1024 x 760, which holds the plain window at scale 2 (652 x 746) but not one
// with the timeline's row of pass numbers (652 x 768).
class ShortScreenWindowTest : public WindowTest {
 protected:
  ShortScreenWindowTest() : WindowTest("1024x760x24") {}
};

// The largest scale that fits the screen is that of the window's own layout: the status line's
// options make it taller by the row of pass numbers, and so smaller on a short screen; at scale
// 1 it is 11 pixels taller than the plain window, which it leaves as it was.
TEST_F(ShortScreenWindowTest, TheScaleThatFitsFollowsTheRowOfPassNumbers) {
  struct Case {
    std::vector<std::string> Options;
    int32_t Width, Height;
    std::string Err;
  };
  const Case cases[] = {
      {{"--scale", "2"}, 652, 746, ""},
      {{"--status", "--scale", "2"},
       326,
       384,
       "vantle: --scale 2 does not fit the screen (1024 x 760): the window opens at scale 1\n"},
      {{"--status"}, 326, 384, ""},
      {{"--scale", "1"}, 326, 373, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.Options;
    options.insert(options.end(), {"--passes", Endless});
    Start(options);
    const XWindowId window = WaitForWindow(true);
    const std::optional<WindowArea> area = x_->AreaOf(window);
    ASSERT_TRUE(area);
    std::string named;
    for (const std::string& option : c.Options) named += option + " ";
    EXPECT_EQ(area->Width, c.Width) << named;
    EXPECT_EQ(area->Height, c.Height) << named;
    EXPECT_LE(area->Y + area->Height, 760) << named;
    x_->RequestClose(window);
    EXPECT_EQ(ExitStatus(), 0) << named;
    EXPECT_EQ(Err(), c.Err) << named;
  }
}

class WindowMomentTest : public WindowTest, public ::testing::WithParamInterface<Moment> {};

// The close button ends the program at any moment: the pass under way runs to its end, and
// the program leaves with status 0 and nothing to say.
TEST_P(WindowMomentTest, CloseRequestEndsTheProgram) {
  Start({"--passes", Endless});
  const XWindowId window = WaitFor(GetParam());
  x_->RequestClose(window);

  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Err(), "");
  const std::vector<TraceRow> trace = ReadTrace(TracePath());
  ASSERT_FALSE(trace.empty()) << "the pass that saw the close still runs to its end";
  for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i].Pass, static_cast<int64_t>(i + 1));
  if (GetParam() == Moment::ManyPasses) {
    EXPECT_GE(trace.size(), 100u);
  }
}

// A display that goes away under the program ends it with a fault, never a hang, and every
// pass that completed is in the trace and the decision log; the film is in place, and still a
// film, up to its last whole frame. A request written just as the display went away raises
// SIGPIPE (a race seldom met, so the test raises it itself): that must not end the program
// silently before it can say what happened.
TEST_P(WindowMomentTest, LostDisplayEndsTheProgramWithAFault) {
  const std::filesystem::path film = level_.Path() / "film.gif";
  Start({"--passes", Endless, "--explain", LogPath().string(), "--gif", film.string()});
  WaitFor(GetParam());
  kill(vantle_->Id(), SIGPIPE);
  x_.reset();
  server_.Kill();

  EXPECT_EQ(ExitStatus(), 1);
  EXPECT_NE(Err().find("vantle: lost the connection to the display"), std::string::npos)
      << "stderr: " << Err();
  const CompletedPasses written = EveryCompletedPass(level_.Path(), TracePath(), LogPath());
  EXPECT_EQ(written.Fault, "");
  if (GetParam() == Moment::ManyPasses) {
    EXPECT_GE(written.Passes, 100);
    EXPECT_FALSE(Play(film).Frames.empty());
    EXPECT_EQ(NewFilesBeside(film), std::vector<std::string>{});
  }
}

// Another program that destroys the window (as xdotool windowclose does, with XDestroyWindow)
// ends the run with one line of the program's own, not Xlib's report of a refused request,
// and every pass that completed is in the trace and the decision log.
TEST_P(WindowMomentTest, DestroyedWindowEndsTheProgramWithOneLine) {
  Start({"--passes", Endless, "--explain", LogPath().string()});
  const XWindowId window = WaitFor(GetParam());
  ASSERT_EQ(StartXdotool(server_, {"windowclose", std::to_string(window)})->WaitForExit(ExitLimit),
            0)
      << "xdotool windowclose failed";

  EXPECT_EQ(ExitStatus(), 1);
  EXPECT_EQ(Err(), "vantle: the window was destroyed by another program\n");
  const CompletedPasses written = EveryCompletedPass(level_.Path(), TracePath(), LogPath());
  EXPECT_EQ(written.Fault, "");
  if (GetParam() == Moment::ManyPasses) {
    EXPECT_GE(written.Passes, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowMomentTest,
                         ::testing::Values(Moment::WindowExists, Moment::WindowShown,
                                           Moment::ManyPasses),
                         [](const auto& info) { return MomentName(info.param); });

// A size another program or a window manager gives the window, at the window's scale. One
// whose surface cannot be had (4 GiB of it) is not kept: the window stays at the size it had.
// Such a window is opened as the designer opens one, without a pass limit, where a fault would
// wait on its message box; and in --edit, where a fault would hold the run instead of ending it.
struct ResizeCase {
  const char* Name;
  int32_t Width;
  int32_t Height;
  int32_t Scale;
  bool Kept = true;
  bool Edit = false;
};

void PrintTo(const ResizeCase& size, std::ostream* out) {
  *out << size.Width << " x " << size.Height << " at scale " << size.Scale;
}

class WindowResizeTest : public WindowTest, public ::testing::WithParamInterface<ResizeCase> {};

// The screen of Xvfb, which a grab of the screen's pixels must stay in.
constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 768;

// A window made smaller or larger than its layout by another program (xdotool windowsize)
// goes on: it draws its layout at the scale that fits its new size, the overlay and the help
// included, its background to its far corner, answers its keys, and closes with status 0 and
// every pass traced.
TEST_P(WindowResizeTest, GoesOnAtAnySize) {
  const ResizeCase size = GetParam();
  std::vector<std::string> options{"--scale", std::to_string(size.Scale)};
  if (size.Kept) options.insert(options.end(), {"--passes", Endless});
  if (size.Edit) options.push_back("--edit");
  const XWindowId window = OpenWindow(options);
  WaitUntil("ten passes are traced", [&] { return RowsSoFar(TracePath()) >= 10; });
  const std::optional<WindowArea> before = x_->AreaOf(window);
  ASSERT_TRUE(before);
  Xdotool({"windowsize", "--sync", std::to_string(window), std::to_string(size.Width),
           std::to_string(size.Height)});
  const int32_t width = size.Kept ? size.Width : before->Width;
  const int32_t height = size.Kept ? size.Height : before->Height;
  // F12 saves what the window shows once every key before it is handled: the window still
  // answers, and what it shows is its new size.
  const auto answers = [&](const std::vector<std::string>& keys, const std::string& picture) {
    std::vector<std::string> typed = keys;
    typed.push_back("F12");
    Type(typed);
    const std::filesystem::path saved = level_.Path() / picture;
    WaitUntil("the window saved " + picture, [&] { return std::filesystem::exists(saved); });
    png_uint_32 savedWidth = 0, savedHeight = 0;
    ReadPixels(saved, savedWidth, savedHeight);
    EXPECT_EQ(savedWidth, static_cast<png_uint_32>(width));
    EXPECT_EQ(savedHeight, static_cast<png_uint_32>(height));
  };
  answers({"h", "g"}, "vantle-0001.png");
  answers({"h", "g", "h"}, "vantle-0002.png");

  const std::optional<WindowArea> area = x_->AreaOf(window);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->Width, width);
  EXPECT_EQ(area->Height, height);
  const WindowArea seen{area->X, area->Y, std::min(area->Width, ScreenWidth - area->X),
                        std::min(area->Height, ScreenHeight - area->Y), true};
  // The window fits its layout to the size it was given: the largest whole scale whose layout
  // fits, or 1, centred (800 x 900 at scale 1 shows the window at scale 2). The far corner is
  // the window's background when it lies beyond the playfield (and there is no panel there),
  // and drawn in any case: not the black screen behind the window.
  const int32_t layoutWidth = InsideWidth + (size.Edit ? 320 : 0);
  int32_t fitted = 1;
  for (int32_t scale = 8; scale > 1 && fitted == 1; --scale) {
    if (layoutWidth * scale <= width && InsideHeight * scale <= height) fitted = scale;
  }
  const int32_t left = std::max(0, (width - layoutWidth * fitted) / 2);
  const int32_t top = std::max(0, (height - InsideHeight * fitted) / 2);
  const int32_t playfieldEnd = (PlayfieldLeft + PlayfieldSize) * fitted;
  const bool farBeyond =
      !size.Edit && (seen.Width > left + playfieldEnd || seen.Height > top + playfieldEnd);
  const auto drawn = [&](uint32_t color) {
    return farBeyond ? IsLightGrey(color) : color != Black;
  };
  Snapshot shot;
  WaitUntil(
      "the window is drawn at its new size",
      [&] {
        shot = x_->Grab(seen);
        return IsLightGrey(shot.At(0, 0)) && drawn(shot.At(seen.Width - 1, seen.Height - 1));
      },
      [&] {
        return "corners " + Hex(shot.At(0, 0)) + " and " +
               Hex(shot.At(seen.Width - 1, seen.Height - 1));
      });

  x_->RequestClose(window);
  EXPECT_EQ(ExitStatus(), 0);
  if (size.Kept) {
    EXPECT_EQ(Err(), "");
  } else {
    // Said once, with the size asked for, why it cannot be had, and the size kept.
    const std::string err = Err();
    const std::string said = "vantle: the window cannot be drawn at " + std::to_string(size.Width) +
                             " x " + std::to_string(size.Height) + " pixels (";
    const std::string kept =
        "): it stays at " + std::to_string(width) + " x " + std::to_string(height) + "\n";
    EXPECT_EQ(err.rfind(said, 0), 0u) << "stderr: " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "stderr: " << err;
    EXPECT_EQ(err.find(kept), err.size() - kept.size()) << "stderr: " << err;
  }
  const std::vector<TraceRow> trace = ReadTrace(TracePath());
  ASSERT_GE(trace.size(), 10u);
  for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i].Pass, static_cast<int64_t>(i + 1));
}

const ResizeCase kResizes[] = {
    {"ShorterAtScale1", 326, 200, 1},
    {"TinyAtScale1", 100, 100, 1},
    {"OnePixel", 1, 1, 1},
    {"LargerAtScale1", 800, 900, 1},
    {"ShorterAtScale2", 326, 200, 2},
    {"NarrowerAtScale2", 200, 746, 2},
    {"LargerAtScale2", 900, 800, 2},
    {"HugeAtScale1", 32767, 32767, 1, false},
    {"HugeAtScale2", 32767, 32767, 2, false},
    {"HugeInEdit", 32767, 32767, 1, false, true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResizeTest, ::testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.Name); });
class WindowSignalTest : public WindowTest, public ::testing::WithParamInterface<int> {};

// A kill, or Ctrl-C in the terminal the window was started from, ends the program as the
// signal does, without asking the window to close, and every pass that completed is in the
// trace and the decision log.
TEST_P(WindowSignalTest, SignalEndsTheProgramWithEveryPassWritten) {
  Start({"--passes", Endless, "--explain", LogPath().string()});
  WaitFor(Moment::ManyPasses);
  vantle_->Kill(GetParam());

  EXPECT_EQ(ExitStatus(), 128 + GetParam());
  EXPECT_EQ(Err(), "");
  const CompletedPasses written = EveryCompletedPass(level_.Path(), TracePath(), LogPath());
  EXPECT_EQ(written.Fault, "");
  EXPECT_GE(written.Passes, 100);
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Without a display the program says so, in one line of its own and nothing from a library
// before it, and before it reads any file.
TEST_F(WindowTest, NoDisplayIsAFaultBeforeTheFilesAreRead) {
  std::filesystem::remove(level_.Path() / "map.txt");
  Start({"--passes", "1"}, false);

  EXPECT_EQ(ExitStatus(), 1);
  const std::string err = Err();
  EXPECT_EQ(err.rfind("vantle: cannot open the window: ", 0), 0u) << "stderr: " << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "stderr: " << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "stderr: " << err;
  EXPECT_EQ(err.find("map.txt"), std::string::npos) << "stderr: " << err;
}

}  // namespace
