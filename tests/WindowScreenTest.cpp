// The SDL window itself, opened by the test on an Xvfb of its own: the keys it hands on, the
// layer it shows over the playfield and the picture it saves of itself, each checked against
// what the X server really has on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/Fault.h"
#include "platform/BitBlt.h"
#include "platform/LayerDrawing.h"
#include "platform/PngImage.h"
#include "platform/Screen.h"
#include "tests/TestFiles.h"
#include "tests/XDisplay.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int32_t kPlayfieldSize = 320;
constexpr int32_t kCellSize = 32;
constexpr uint32_t kWindowBackground = 0xD4D0C8;  // the classic grey of a dialog
// Only keeps a broken window from hanging the tests.
constexpr auto kLimit = 10s;

std::string Hex(uint32_t color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", color);
  return text;
}

std::string Text(const KeyPress& press) {
  const char* const names[] = {"Space", "Right", "Plus", "Minus", "R", "G", "H", "F1", "F12"};
  const auto key = static_cast<size_t>(press.Pressed);
  return (press.Ctrl ? "Ctrl+" : "") + std::string(press.Shift ? "Shift+" : "") +
         (key < std::size(names) ? names[key] : "Other");
}

// The playfield the tests show: white, with a blue and a black cell to blend over.
Picture TestPlayfield() {
  Picture picMain(kPlayfieldSize, kPlayfieldSize, 0xFFFFFF);
  picMain.Cls();
  for (int32_t y = 0; y < kCellSize; ++y) {
    for (int32_t x = 0; x < kCellSize; ++x) {
      picMain.SetPixel(kCellSize + x, kCellSize + y, 0x0000FF);
      picMain.SetPixel(2 * kCellSize + x, kCellSize + y, 0x000000);
    }
  }
  return picMain;
}

// What the window shows of the playfield at the scale, with nothing over it.
Snapshot Expected(const Picture& picMain, int32_t scale) {
  Snapshot shot{kWindowInsideWidth * scale, kPlainInsideHeight * scale, {}};
  for (int32_t y = 0; y < shot.Height; ++y) {
    for (int32_t x = 0; x < shot.Width; ++x) {
      const int32_t px = x / scale - kPlayfieldLeft;
      const int32_t py = y / scale - kPlayfieldTop;
      const bool inPlayfield = px >= 0 && py >= 0 && px < kPlayfieldSize && py < kPlayfieldSize;
      shot.Pixels.push_back(inPlayfield ? picMain.Pixel(px, py) : kWindowBackground);
    }
  }
  return shot;
}

// The shot seen through the layer, magnified to the scale as the playfield is and blended as
// the window blends it.
Snapshot Through(const Layer& layer, Snapshot shot, int32_t scale) {
  for (int32_t y = 0; y < shot.Height; ++y) {
    for (int32_t x = 0; x < shot.Width; ++x) {
      uint32_t& pixel = shot.Pixels[static_cast<size_t>(y) * static_cast<size_t>(shot.Width) +
                                    static_cast<size_t>(x)];
      pixel = BlendOverOpaque(layer.At(x / scale, y / scale), pixel);
    }
  }
  return shot;
}

// The first pixel where two shots differ, or "" when they are the same.
std::string Difference(const Snapshot& seen, const Snapshot& expected) {
  if (seen.Width != expected.Width || seen.Height != expected.Height) {
    return "size " + std::to_string(seen.Width) + " x " + std::to_string(seen.Height);
  }
  for (int32_t y = 0; y < seen.Height; ++y) {
    for (int32_t x = 0; x < seen.Width; ++x) {
      if (seen.At(x, y) != expected.At(x, y)) {
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(seen.At(x, y)) +
               " instead of " + Hex(expected.At(x, y));
      }
    }
  }
  return "";
}

Snapshot ReadPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Picture picture =
      DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
  return Snapshot{picture.Width(), picture.Height(), picture.Pixels()};
}

// The window of this test process on a server of its own, shown and painted once.
class WindowScreenTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    // SDL reads the display's name from the environment when it opens the window.
    setenv("DISPLAY", server_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    screen_ = MakeWindowScreen(WindowOptions{GetParam()});
    screen_->Show();
    Until("the window is shown", [&] {
      window_ = x_.FindWindow("Vantle", getpid());
      if (!window_) return false;
      const std::optional<WindowArea> area = x_.AreaOf(*window_);
      return area && area->Viewable;
    });
    Pump();
  }

  void Pump() {
    screen_->PumpEvents(picMain_, [](int16_t&) {});
  }

  // Pumps the window's events until done() holds.
  void Until(const std::string& what, const std::function<bool()>& done) {
    const Clock::time_point deadline = Clock::now() + kLimit;
    while (!done()) {
      if (Clock::now() > deadline) throw std::runtime_error("gave up waiting until " + what);
      Pump();
      std::this_thread::sleep_for(5ms);
    }
  }

  Snapshot Grab() { return x_.Grab(*x_.AreaOf(*window_)); }

  // Runs xdotool on the test's server and waits until it is done.
  void Xdotool(const std::vector<std::string>& arguments) {
    const std::unique_ptr<ChildProcess> xdotool = StartXdotool(server_, arguments);
    // The window goes on handling its events meanwhile, as xdotool --sync waits for them.
    Until("xdotool is done", [&] { return !xdotool->Running(); });
    ASSERT_EQ(xdotool->WaitForExit(0ms), 0) << "xdotool failed";
  }

  XServer server_{"2700x3000x24"};  // the window at scale 8 is 2608 x 2984
  XDisplay x_{server_.Name()};
  Picture picMain_ = TestPlayfield();
  std::unique_ptr<Screen> screen_;
  std::optional<XWindowId> window_;
};

// Keys typed on the real keyboard reach the handler in the order typed, with their
// modifiers; Shift, Ctrl and the lock keys alone hand on nothing.
TEST_P(WindowScreenTest, HandsOnKeysInOrder) {
  std::vector<KeyPress> pressed;
  screen_->OnKey([&](const KeyPress& press) { pressed.push_back(press); });
  struct Case {
    const char* Typed;  // as xdotool names it
    KeyPress Expected;
  };
  const Case cases[] = {
      {"space", {Key::Space}},
      {"shift+Right", {Key::Right, true}},
      {"Right", {Key::Right}},
      {"plus", {Key::Plus, true}},  // on the US keyboard of Xvfb: Shift and =
      {"equal", {Key::Plus}},
      {"KP_Add", {Key::Plus}},
      {"minus", {Key::Minus}},
      {"shift+minus", {Key::Minus, true}},
      {"KP_Subtract", {Key::Minus}},
      {"r", {Key::R}},
      {"ctrl+r", {Key::R, false, true}},
      {"ctrl+shift+g", {Key::G, true, true}},
      {"h", {Key::H}},
      {"F1", {Key::F1}},
      {"F12", {Key::F12}},
      {"a", {Key::Other}},
      {"Caps_Lock", {}},  // hands on nothing
      {"Caps_Lock", {}},
      {"space", {Key::Space}},
  };
  std::vector<std::string> typed{"key", "--delay", "20"};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    typed.push_back(c.Typed);
    if (std::string(c.Typed) != "Caps_Lock") expected.push_back(Text(c.Expected));
  }
  Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  Xdotool(typed);
  Until("every key has arrived", [&] { return pressed.size() >= expected.size(); });
  Pump();

  std::vector<std::string> seen;
  for (const KeyPress& press : pressed) seen.push_back(Text(press));
  EXPECT_EQ(seen, expected);
}

// The window shows the playfield as before until a layer is shown; then the layer, magnified
// to the window's scale as the playfield is and blended exactly as BlendOverOpaque says, over
// the playfield and the strip below it; and the picture saved of the window is what the screen
// has. Each change of the layer or of the playfield, however small and however far from the
// last, reaches the screen.
TEST_P(WindowScreenTest, ShowsTheLayerOverThePlayfieldAndSavesWhatItShows) {
  const int32_t scale = GetParam();
  ASSERT_EQ(screen_->Scale(), scale);
  const Snapshot plain = Expected(picMain_, scale);
  EXPECT_EQ(Difference(Grab(), plain), "") << "without a layer";

  Layer layer = MakeLayer(kWindowInsideWidth, kPlainInsideHeight);
  // Half-transparent red over the blue cell and 3 pixels into the black one beside it, a green
  // pixel and a nearly transparent one in the strip below the playfield.
  FillRect(layer, kPlayfieldLeft + kCellSize, kPlayfieldTop + kCellSize, kCellSize + 3, kCellSize,
           0x80FF0000);
  BlendPixel(layer, 10, 340, 0xFF00FF00);
  BlendPixel(layer, layer.Width - 1, layer.Height - 1, 0x01FFFFFF);
  screen_->ShowLayer(&layer);
  EXPECT_EQ(Difference(Grab(), plain), "") << "the layer shows only from the next pump on";
  Pump();
  EXPECT_EQ(Difference(Grab(), Through(layer, plain, scale)), "") << "with the layer";

  TempDir dir;
  screen_->SaveShown(dir.Path() / "shown.png");
  EXPECT_EQ(Difference(ReadPng(dir.Path() / "shown.png"), Grab()), "") << "saved";

  // The playfield drawn anew still lies under the layer.
  picMain_.Cls();
  Pump();
  const Snapshot blank = Expected(picMain_, scale);
  EXPECT_EQ(Difference(Grab(), Through(layer, blank, scale)), "") << "after the playfield changed";

  // The same layer changed and shown again.
  Clear(layer);
  RectOutline(layer, 0, 0, layer.Width, layer.Height, 2, 0xFF000000);
  screen_->ShowLayer(&layer);
  Pump();
  EXPECT_EQ(Difference(Grab(), Through(layer, blank, scale)), "") << "after the layer changed";

  // Two pixels far apart, at the two ends of the window, and one in between taken away.
  BlendPixel(layer, 2, 2, 0xFF00FFFF);
  BlendPixel(layer, layer.Width - 3, layer.Height - 3, 0xC0FF00FF);
  layer.At(layer.Width / 2, 0) = 0;
  screen_->ShowLayer(&layer);
  Pump();
  EXPECT_EQ(Difference(Grab(), Through(layer, blank, scale)), "") << "after changes far apart";

  screen_->ShowLayer(nullptr);
  Pump();
  EXPECT_EQ(Difference(Grab(), blank), "") << "after the layer was taken away";
}

// Every pixel the game changes reaches the screen, at the playfield's right column and bottom
// row as anywhere: a block drawn as the game draws one (its cell cleared, then the block
// copied in) and cleared again, in column 10, in row 10 and in the corner, then the whole
// playfield drawn anew as a reload draws it. After each, the screen is the picture exactly.
TEST_P(WindowScreenTest, ShowsEveryChangedPixelUpToTheEdges) {
  const int32_t scale = GetParam();
  // A block whose every pixel differs from its neighbours and from the background.
  Picture block(kCellSize, kCellSize, 0);
  for (int32_t y = 0; y < kCellSize; ++y) {
    for (int32_t x = 0; x < kCellSize; ++x)
      block.SetPixel(x, y, (0x102030u * (x + 1) + 0x50u * y) & 0xFFFFFFu);
  }
  const auto draw = [&](int32_t column, int32_t row) {
    const Rect cell{kCellSize * (column - 1), kCellSize * (row - 1), kCellSize, kCellSize};
    picMain_.Cls(cell);
    BitBlt(picMain_.GetSurface(), cell.X, cell.Y, kCellSize, kCellSize, block.GetSurface(), 0, 0,
           SRCCOPY);
  };
  const auto clear = [&](int32_t column, int32_t row) {
    picMain_.Cls(Rect{kCellSize * (column - 1), kCellSize * (row - 1), kCellSize, kCellSize});
  };
  struct Change {
    const char* What;
    std::function<void()> Make;
  };
  const Change changes[] = {
      {"a block in column 10", [&] { draw(10, 4); }},
      {"that block cleared", [&] { clear(10, 4); }},
      {"a block in row 10", [&] { draw(3, 10); }},
      {"that block cleared", [&] { clear(3, 10); }},
      {"a block in the corner", [&] { draw(10, 10); }},
      {"a block beside it", [&] { draw(9, 10); }},
      {"the corner cleared", [&] { clear(10, 10); }},
      {"the playfield drawn anew",
       [&] {
         picMain_.Cls();
         for (int32_t row : {1, 10}) {
           for (int32_t column = 1; column <= 10; ++column) draw(column, row);
         }
       }},
      {"the corner cleared after it", [&] { clear(10, 10); }},
  };
  for (const Change& change : changes) {
    change.Make();
    Pump();
    EXPECT_EQ(Difference(Grab(), Expected(picMain_, scale)), "") << change.What;
  }
}

// The window shows the playfield and the layer as their pixels are at each pump, however they
// came to be: written through a surface handed out before the last showing, changed in place
// without being shown again, a mark taken out of the layer by hand, the far corners, the same
// pixels again, and a change of scale with the playfield and the layer changed meanwhile. No
// record of what was drawn can miss any of them.
TEST_P(WindowScreenTest, ShowsThePixelsAsTheyAreWhoeverDrewThem) {
  const int32_t scale = GetParam();
  Layer layer = MakeLayer(kWindowInsideWidth, kPlainInsideHeight);
  FillRect(layer, 150, 40, 20, 20, 0xFFFF0000);
  screen_->ShowLayer(&layer);
  Pump();
  const Surface held = picMain_.GetSurface();  // as a drawing that keeps its surface would
  Pump();
  struct Change {
    std::string What;
    std::function<void()> Make;
  };
  const std::vector<Change> changes = {
      {"the playfield written through a surface taken before",
       [&] {
         for (int32_t x = 200; x < 260; ++x)
           held.Pixels[static_cast<size_t>(300 * kPlayfieldSize + x)] = 0x00FF00;
       }},
      {"a pixel right of the square, the layer not shown again",
       [&] { layer.At(layer.Width - 2, 50) = 0xFF00FF00; }},
      {"a part of the square taken away by hand, shown again",
       [&] {
         for (int32_t y = 42; y < 47; ++y) {
           std::fill_n(layer.Pixels.begin() + static_cast<ptrdiff_t>(layer.Index(152, y)), 5, 0);
         }
         screen_->ShowLayer(&layer);
       }},
      {"a pixel of the strip and one of the playfield at the far corners",
       [&] {
         layer.At(0, layer.Height - 1) = 0x80FFFFFF;
         held.Pixels[static_cast<size_t>(kPlayfieldSize * kPlayfieldSize - 1)] = 0x123456;
       }},
      {"the same picture again", [] {}},
  };
  for (const Change& change : changes) {
    change.Make();
    Pump();
    EXPECT_EQ(Difference(Grab(), Through(layer, Expected(picMain_, scale), scale)), "")
        << change.What;
  }
  // Another scale, and back, with the playfield and the layer changed while the window
  // magnifies itself anew.
  const int32_t other = scale == kLargestScale ? scale - 1 : scale + 1;
  Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  for (const int32_t to : {other, scale}) {
    picMain_.Cls(Rect{0, 0, 64, 64});
    Clear(layer);
    BlendPixel(layer, 20 + to, 30, 0xFF0000FF);
    Xdotool({"key", to > screen_->Scale() ? "ctrl+equal" : "ctrl+minus"});
    Until("the window is at scale " + std::to_string(to), [&] {
      const std::optional<WindowArea> area = x_.AreaOf(*window_);
      return screen_->Scale() == to && area && area->Width == kWindowInsideWidth * to;
    });
    Pump();
    EXPECT_EQ(Difference(Grab(), Through(layer, Expected(picMain_, to), to)), "")
        << "at scale " << to;
  }
}

TEST_P(WindowScreenTest, LayerOfAnotherSizeOrUnwritableFileIsAFault) {
  const Layer small = MakeLayer(kWindowInsideWidth, kPlainInsideHeight - 1);
  EXPECT_THROW(screen_->ShowLayer(&small), Fault);
  // The layer is the window at scale 1, whatever the window's scale.
  const Layer scaled = MakeLayer(kWindowInsideWidth * 2, kPlainInsideHeight * 2);
  EXPECT_THROW(screen_->ShowLayer(&scaled), Fault);
  // The layer is read as it is at every pump: one that lost its pixels since it was shown is a
  // fault there, not a read past its end.
  Layer shrunk = MakeLayer(kWindowInsideWidth, kPlainInsideHeight);
  screen_->ShowLayer(&shrunk);
  Pump();
  shrunk.Pixels.resize(kWindowInsideWidth);
  EXPECT_THROW(Pump(), Fault);
  screen_->ShowLayer(nullptr);
  Pump();

  const std::string nowhere = "/nonexistent-dir/shown.png";
  try {
    screen_->SaveShown(nowhere);
    ADD_FAILURE() << "no fault for " << nowhere;
  } catch (const Fault& fault) {
    EXPECT_NE(std::string(fault.what()).find(nowhere), std::string::npos) << fault.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScreenTest, ::testing::Values(1, 2, 3, 8),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// Without a display there is no window to draw over or to save, and no key ever comes.
TEST(HeadlessScreenTest, HasScaleOneIgnoresLayersAndCannotSave) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  EXPECT_EQ(screen->Scale(), 1);
  bool called = false;
  screen->OnKey([&](const KeyPress&) { called = true; });
  const Layer layer = MakeLayer(1, 1);
  screen->ShowLayer(&layer);
  Picture picMain(kPlayfieldSize, kPlayfieldSize, 0xFFFFFF);
  screen->PumpEvents(picMain, [](int16_t&) {});
  EXPECT_FALSE(called);
  try {
    screen->SaveShown("/tmp/never.png");
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_STREQ(fault.what(), "no window to save");
  }
}

}  // namespace
