// The enemy's two places in the real window under Xvfb: a landed enemy stands 32 pixels down in
// its cell, so it is drawn one row below the row the rules count it in. The status line names
// both, the overlay boxes both, and a breakpoint on a cell the whole future never enters (F9,
// --break) says so at once instead of looking like a hang.

#include "app/window/MarkColours.h"
#include "platform/TextPainter.h"
#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// A floor on row 9 with walls in row 7 at both ends: dropped on row 7, the enemy lands at
// pass 32, counted in row 7 and drawn on row 8, and paces between the walls for ever.
const char* const kPen =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n1,0,0,0,0,0,0,0,0,1\n0,0,0,0,0,0,0,0,0,0\n"
    "1,1,1,1,1,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n";

// How the window writes text at scale 1: the type's size, the ink and the background, and
// where a line begins, in the status line below the playfield and in the panel beside it.
struct Writing {
  int32_t Size;
  uint32_t Ink;
  uint32_t Back;
  int32_t Left;
  int32_t Top;
};
constexpr Writing kStatusLine{10, 0xFFE8E8E8, 0xFF202020, 4, 324};
constexpr Writing kPanel{11, 0xFFE8E8E8, 0xFF202428, 326 + 4, 0};
constexpr Writing kPanelHeading{11, 0xFFFFD060, 0xFF202428, 326 + 4, 0};
constexpr Writing kPanelWarning{11, 0xFFFFC060, 0xFF202428, 326 + 4, 0};

class EnemyPlacesWindowTest : public VantleWindowTest {
 protected:
  EnemyPlacesWindowTest() {
    level_.Write("map.txt", kPen);
    level_.Write("plonket.xml", UsualPlonket(2, 7));
  }

  Snapshot Grab() { return x_->Grab(*x_->AreaOf(*window_)); }

  // Whether the window shows the word, written as where says: the word, drawn here by the
  // program's own text painter as a line is drawn there at each column it may begin in,
  // stands there on one of the rows below where's top.
  bool Shows(const std::string& word, const Writing& where = kStatusLine) {
    const TextPainter type(where.Size);
    const Snapshot shot = Grab();
    const int32_t height = type.LineHeight();
    for (size_t column = 0; column < 60; ++column) {
      Layer drawn;
      drawn.Width = shot.Width;
      drawn.Height = height;
      drawn.Pixels.assign(size_t(drawn.Width * drawn.Height), where.Back);
      type.Draw(drawn, where.Left, 0, std::string(column, ' ') + word, where.Ink);
      int32_t left = drawn.Width, right = -1;
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < drawn.Width; ++x) {
          if (drawn.Pixels[size_t(y * drawn.Width + x)] == where.Back) continue;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
      if (right < 0) return false;  // no ink at all
      if (right >= shot.Width - 4) break;
      const int32_t allowed = 0;
      for (int32_t top = where.Top; top + height <= shot.Height; ++top) {
        int32_t differ = 0;
        for (int32_t y = 0; differ <= allowed && y < height; ++y) {
          for (int32_t x = left; differ <= allowed && x <= right; ++x) {
            const uint32_t a = shot.At(x, top + y), b = drawn.Pixels[size_t(y * drawn.Width + x)];
            int32_t most = 0;
            for (int32_t shift : {0, 8, 16}) {
              most = std::max(
                  most, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
            }
            differ += most > 48 ? 1 : 0;
          }
        }
        if (differ <= allowed) return true;
      }
    }
    return false;
  }

  void WaitForRows(size_t rows) {
    WaitUntil("the trace has " + std::to_string(rows) + " rows",
              [&] { return RowsSoFar(TracePath()) >= rows; });
  }

  // Puts the pointer over the middle of a cell of the playfield.
  void PointAt(int32_t column, int32_t row) {
    Xdotool({"mousemove", "--window", std::to_string(*window_),
             std::to_string(4 + (column - 1) * 32 + 16), std::to_string(4 + (row - 1) * 32 + 16)});
  }

  // How many pixels of the colour the playfield's cell shows.
  int32_t PixelsOf(uint32_t colour, int32_t column, int32_t row) {
    const Snapshot shot = Grab();
    int32_t count = 0;
    for (int32_t y = 4 + (row - 1) * 32; y < 4 + row * 32; ++y) {
      for (int32_t x = 4 + (column - 1) * 32; x < 4 + column * 32; ++x) {
        count += (shot.At(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
      }
    }
    return count;
  }

  int Close() {
    x_->RequestClose(*window_);
    return ExitStatus();
  }
};

// Once landed, the status line names the counted cell and the row it is drawn on; F9 on the
// drawn cell says at once, with the run held, that it never fires and which row would; F9 on
// the counted row is a breakpoint like any other.
TEST_F(EnemyPlacesWindowTest, StatusLineNamesBothPlacesAndF9SaysWhenItNeverFires) {
  const RunResult until = RunVantle("--dir " + ShellQuote(level_.Path()) + " --until enter:5,8");
  ASSERT_EQ(until.ExitStatus, 4) << until.Out;
  OpenWindow({"--status", "--panel"});
  WaitForRows(40);
  Type({"space"});
  const size_t held = SettledRows();
  ASSERT_GE(held, 40u) << "landed, whichever way it walks now";
  WaitUntil("the status line names the row it is drawn on", [&] { return Shows("(drawn"); });
  EXPECT_TRUE(Shows("8)"));
  EXPECT_TRUE(Shows("(drawn", kPanel)) << "the panel's Enemy section too";
  EXPECT_FALSE(Shows("never:", kPanel));

  PointAt(5, 8);
  Type({"F9"});
  WaitUntil("F9 says it never fires", [&] { return Shows("never:", kPanel); });
  // In --until's words, and the breakpoint that stops the enemy there, further down the
  // panel: it is scrolled a notch at a time until each word shows.
  Xdotool({"mousemove", "--window", std::to_string(*window_), "480", "200"});
  for (const char* word : {"without", "entering", "F9", "stops"}) {
    for (int notch = 0; notch < 30 && !Shows(word, kPanel); ++notch) {
      Xdotool({"click", "5"});
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(Shows(word, kPanel)) << word;
  }
  EXPECT_NE(until.Out.find("398 passes without entering column 5, row 8"), std::string::npos);
  EXPECT_EQ(RowsSoFar(TracePath()), held) << "said while the run stays held";

  PointAt(5, 8);
  Type({"F9"});  // taken away again
  WaitUntil("the breakpoint is gone", [&] { return !Shows("never:", kPanel); });
  PointAt(5, 7);
  Type({"F9"});
  WaitUntil("the breakpoint is set", [&] { return Shows("pauses", kPanel); });
  EXPECT_FALSE(Shows("never:", kPanel));
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), "");
}

// --break on the cell the enemy is drawn in, never entered, says so on the standard error in
// --until's words, naming the breakpoint that stops it there; one on a cell it enters does not.
TEST_F(EnemyPlacesWindowTest, BreakOnACellNeverEnteredSaysSoOnTheStandardError) {
  const RunResult until = RunVantle("--dir " + ShellQuote(level_.Path()) + " --until enter:5,8");
  ASSERT_EQ(until.ExitStatus, 4) << until.Out;
  ASSERT_EQ(until.Out.rfind("never: ", 0), 0u) << until.Out;
  const std::string never = until.Out.substr(0, until.Out.size() - 1);

  OpenWindow({"--break", "enter:5,8,enter:6,7"});
  const std::string expected =
      "vantle: --break enter:5,8: " + never +
      "; the enemy is drawn there while the rules count it in row 7: --break enter:5,7 stops it "
      "there\n";
  WaitUntil(
      "the standard error says it", [&] { return Err() == expected; }, [&] { return Err(); });
  // The other breakpoint holds the run where the enemy enters column 6, row 7: pass 132.
  WaitUntil("the run holds", [&] { return RowsSoFar(TracePath()) >= 132; });
  EXPECT_EQ(SettledRows(), 132u);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Err(), expected) << "told once";
}

// With G, the overlay boxes the counted cell in its colour and, once the enemy has landed, the
// cell below it in the drawn cell's colour; before it lands, there is no second box.
TEST_F(EnemyPlacesWindowTest, TheOverlayBoxesTheDrawnCellOnlyWhenItIsAnother) {
  level_.Write("plonket.xml", UsualPlonket(2, 6));  // falls a row first, landing at pass 65
  // The crossings of the fall, at pass 34, and of the first step landed, at pass 66.
  OpenWindow({"--break", "enter:3,7,enter:4,7"});
  WaitUntil("the run holds", [&] { return RowsSoFar(TracePath()) >= 33; });
  ASSERT_EQ(SettledRows(), 34u);
  Type({"g"});
  WaitUntil("the counted cell is boxed", [&] { return PixelsOf(kCountedCellColour, 3, 7) > 0; });
  EXPECT_EQ(PixelsOf(kDrawnCellColour, 3, 8), 0) << "falling, offset 0: drawn where counted";
  Type({"F5"});  // on to the next crossing, landed by then
  WaitUntil("the run holds again", [&] { return RowsSoFar(TracePath()) >= 66; });
  const size_t held = SettledRows();
  ASSERT_EQ(held, 66u);
  WaitUntil("the drawn cell is boxed", [&] { return PixelsOf(kDrawnCellColour, 4, 8) > 0; });
  EXPECT_GT(PixelsOf(kCountedCellColour, 4, 7), 0);
  EXPECT_EQ(PixelsOf(kDrawnCellColour, 4, 7), 0);
  EXPECT_EQ(Close(), 0);
}

// In the editor the panel lists what the whole future warns of as the level now stands: a
// block painted where the enemy is seen to walk brings the warning, its undo takes it away.
TEST_F(EnemyPlacesWindowTest, ThePanelsWarningsOfTheFutureFollowTheEdits) {
  constexpr uint32_t kWarningMark = 0xFFA000;  // the panel's mark before a warning
  const auto panelShows = [&](uint32_t colour) {
    const Snapshot shot = Grab();
    for (int32_t y = 0; y < shot.Height; ++y) {
      for (int32_t x = 326; x < shot.Width; ++x) {
        if ((shot.At(x, y) & 0xFFFFFF) == colour) return true;
      }
    }
    return false;
  };
  OpenWindow({"--edit"});
  WaitUntil("the panel is drawn", [&] { return Shows("Warnings:", kPanelHeading); });
  EXPECT_TRUE(Shows("none", kPanelHeading));
  EXPECT_FALSE(panelShows(kWarningMark));
  PointAt(7, 8);
  Xdotool({"click", "1"});
  WaitUntil("the panel warns of the block walked through",
            [&] { return panelShows(kWarningMark); });
  EXPECT_TRUE(Shows("walks", kPanelWarning));
  Type({"ctrl+z"});
  WaitUntil("the warning is gone", [&] { return !panelShows(kWarningMark); });
  EXPECT_TRUE(Shows("none", kPanelHeading));
  EXPECT_EQ(Close(), 0);
}

}  // namespace
