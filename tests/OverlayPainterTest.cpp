// The overlay's marks on a headless layer, pixel for pixel: each cell the last pass looked at
// is outlined (and tinted) in its own column and row, at every scale, and nothing else changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/window/LiveState.h"
#include "app/window/MarkColours.h"
#include "app/window/OverlayPainter.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "platform/TextPainter.h"
#include "platform/WindowGeometry.h"
#include "playfield/Form1.h"
#include "tests/TestFiles.h"

namespace {

// A cell the overlay marks, the colour of its outline and whether it is tinted.
struct Mark {
  int32_t Column, Row;
  uint32_t Outline;
  bool Tinted;
};

// The pixels of the layer inside the cell's square at the scale.
struct Square {
  int32_t Left, Top, Side;
  bool Holds(int32_t x, int32_t y) const {
    return x >= Left && x < Left + Side && y >= Top && y < Top + Side;
  }
  bool OnEdge(int32_t x, int32_t y) const {
    return Holds(x, y) && (x == Left || x == Left + Side - 1 || y == Top || y == Top + Side - 1);
  }
};
Square SquareOf(const Mark& mark, int32_t scale) {
  return Square{WindowX(CellEdge(mark.Column), scale), WindowY(CellEdge(mark.Row), scale),
                kCellSize * scale};
}

// The enemy on column 3 of row 5 (a cell whose column and row differ, so a swap shows),
// falling past a block below it onto an empty cell two below, its script looking at the cell
// ahead. Each mark is drawn in its own cell's square, the outline all round its edge, the
// tint in its middle; every pixel outside the squares is as the overlay without a pass.
TEST(OverlayPainterTest, MarksEachCellTheRulesLookedAtInItsOwnColumnAndRow) {
  const std::vector<Mark> marks{
      {3, 5, 0xFFFFD000, false},         // the enemy's cell
      {3, 6, kFallProbeColour, true},    // below it: a block
      {3, 7, kFallProbeColour, true},    // two below: empty
      {4, 5, kScriptProbeColour, true},  // the script's cell ahead
  };
  LiveState state;
  state.OverlayShown = true;
  LiveState looked = state;
  looked.HasPass = true;
  looked.Cell = {3, 5};
  looked.LastFall = FallingCheck{MapIndex(3, 6), 1, int16_t{0}, FallingCheck::Outcome::Unchanged};
  ScriptCheck check;
  check.Entry = 1;
  check.LooksAhead = true;
  check.CellIndex = static_cast<int16_t>(MapIndex(4, 5));
  check.Compares = true;
  looked.LastCheck = check;

  for (int32_t scale : {1, 2, 3}) {
    OverlayPainter painter(scale);
    Layer without = painter.MakeWindowLayer(WindowLayout{});
    painter.Paint(without, state);
    Layer with = painter.MakeWindowLayer(WindowLayout{});
    painter.Paint(with, looked);
    ASSERT_EQ(with.Pixels.size(), without.Pixels.size());

    for (const Mark& mark : marks) {
      const Square square = SquareOf(mark, scale);
      const std::string where = "column " + std::to_string(mark.Column) + ", row " +
                                std::to_string(mark.Row) + " at scale " + std::to_string(scale);
      int32_t edgeWrong = 0;
      for (int32_t y = square.Top; y < square.Top + square.Side; ++y) {
        for (int32_t x = square.Left; x < square.Left + square.Side; ++x) {
          if (square.OnEdge(x, y) && with.At(x, y) != mark.Outline) ++edgeWrong;
        }
      }
      EXPECT_EQ(edgeWrong, 0) << "pixels of the outline's edge not in its colour, " << where;
      const int32_t middle = square.Side / 2;
      EXPECT_EQ(with.At(square.Left + middle, square.Top + middle) !=
                    without.At(square.Left + middle, square.Top + middle),
                mark.Tinted)
          << "the middle of " << where;
    }

    int32_t changedOutside = 0;
    for (int32_t y = 0; y < with.Height; ++y) {
      for (int32_t x = 0; x < with.Width; ++x) {
        const bool marked = std::any_of(marks.begin(), marks.end(), [&](const Mark& mark) {
          return SquareOf(mark, scale).Holds(x, y);
        });
        // The status line below the playfield tells the pass and is not a mark.
        if (!marked && y < WindowY(kPlayfieldSide, scale) && with.At(x, y) != without.At(x, y))
          ++changedOutside;
      }
    }
    EXPECT_EQ(changedOutside, 0) << "pixels changed outside the marked cells at scale " << scale;
  }
}

// How far apart two 0x00RRGGBB colours look: the difference of their brightness, 0 to 255.
int32_t Contrast(uint32_t a, uint32_t b) {
  const auto luma = [](uint32_t c) {
    return (299 * int32_t((c >> 16) & 0xFF) + 587 * int32_t((c >> 8) & 0xFF) +
            114 * int32_t(c & 0xFF)) /
           1000;
  };
  return std::abs(luma(a) - luma(b));
}

// The grid and the cells' indices read on the white of an empty cell as on the bricks of a
// block: across a grid line, and over the index in a cell's corner, the layer seen over either
// changes the picture clearly, at every scale.
TEST(OverlayPainterTest, TheGridAndIndicesReadOnWhiteAsOnBricks) {
  TempDir dir;
  std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  const Form1 form(*screen, dir.Path());
  LiveState state;
  state.OverlayShown = true;
  for (int32_t scale : {1, 2, 3}) {
    OverlayPainter painter(scale);
    Layer layer = painter.MakeWindowLayer(WindowLayout{});
    painter.Paint(layer, state);
    for (const bool bricks : {false, true}) {
      const std::string where =
          std::string(bricks ? "on bricks" : "on white") + " at scale " + std::to_string(scale);
      // The picture under the window pixel (x, y): white, or the block image of its cell.
      const auto under = [&](int32_t x, int32_t y) {
        return bricks ? form.picBlock.Pixel(PlayfieldX(x, scale) % kCellSize,
                                            PlayfieldY(y, scale) % kCellSize)
                      : 0xFFFFFFu;
      };
      const auto strongest = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
        int32_t most = 0;
        for (int32_t y = top; y < top + height; ++y) {
          for (int32_t x = left; x < left + width; ++x) {
            const uint32_t back = under(x, y);
            most = std::max(most, Contrast(BlendOverOpaque(layer.At(x, y), back), back));
          }
        }
        return most;
      };
      // Across the line between columns 3 and 4, halfway down row 3.
      const int32_t line = WindowX(CellEdge(4), scale);
      EXPECT_GE(strongest(line - 2, WindowY(CellEdge(3) + 16, scale), 5, 1), 40)
          << "the grid " << where;
      // The index 23 in the top-left corner of its cell.
      EXPECT_GE(strongest(WindowX(CellEdge(3), scale), WindowY(CellEdge(3), scale), 14 * scale,
                          11 * scale),
                80)
          << "the index " << where;
    }
  }
}

}  // namespace

namespace {

// A block whose value is not 1 carries its value, while editing or with the overlay: drawn in
// its own cell and nowhere else; blocks of 1 and empty cells carry nothing.
TEST(OverlayPainterTest, BlocksCarryTheirValuesWhileEditing) {
  TileMap Map;
  Map.Set(MapIndex(4, 7), 5);
  Map.Set(MapIndex(6, 2), 1);
  for (const int32_t scale : {1, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    OverlayPainter painter(scale);
    Layer layer = painter.MakeWindowLayer(WindowLayout{});
    LiveState state;
    state.Map = &Map;
    EXPECT_FALSE(painter.Paint(layer, state));
    state.BlockValuesShown = true;
    EXPECT_TRUE(painter.Paint(layer, state));
    const Square labelled = SquareOf(Mark{4, 7, 0, false}, scale);
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < layer.Height; ++y) {
      for (int32_t x = 0; x < layer.Width; ++x) {
        if (layer.Pixels[static_cast<size_t>(y * layer.Width + x)] == 0) continue;
        ++(labelled.Holds(x, y) ? inside : outside);
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace

namespace {

// Painted showing after showing into the same layer, as the window paints it, the layer is
// what painting each state afresh gives, pixel for pixel. The states go through what puts the
// grid back and what clears it: the trail
// growing and losing its start, the enemy changing cells, the status line alone, the help, a
// fault and held cells.
TEST(OverlayPainterTest, ALayerPaintedShowingAfterShowingIsTheLayerPaintedAfresh) {
  std::vector<LiveState> states;
  LiveState state;
  state.OverlayShown = true;
  state.HasPass = true;
  const TimelineMarks marks;
  for (int32_t pass = 1; pass <= 14; ++pass) {
    state.Pass = pass;
    state.Cell = {2 + pass / 4, 5};
    state.Offset = {pass % 4 * 8, 0};
    state.LastDecision = pass % 3 == 0 ? "turns" : "walks on";
    // The timeline below the status line from the second showing on, its pass moving; the
    // enemy's trail going down out of sight, over the strip, at the end.
    if (pass >= 2) state.Timeline = TimelineView{100, pass * 5, pass * 6, &marks};
    const int32_t down = pass >= 12 ? 200 + 20 * pass : 130 + (pass % 5) * 7;
    state.Trail.push_back(TrailPoint{40 + 9 * pass, down, pass, 0});
    if (pass > 8) state.Trail.pop_front();
    LiveState shown = state;
    if (pass == 5) {
      shown.OverlayShown = false;
      shown.StatusShown = true;
    }
    if (pass == 7) shown.HelpShown = true;
    if (pass == 9) shown.Fault = "the script reads past its end";
    if (pass == 10) shown.BreakCells = {Coord{4, 4}};
    states.push_back(shown);
    if (pass == 3) states.push_back(shown);  // shown twice over: nothing changes
  }
  for (const int32_t scale : {1, 2}) {
    OverlayPainter painter(scale);
    Layer layer = painter.MakeWindowLayer(WindowLayout{});
    for (size_t at = 0; at < states.size(); ++at) {
      SCOPED_TRACE("showing " + std::to_string(at) + " at scale " + std::to_string(scale));
      painter.Paint(layer, states[at]);
      OverlayPainter fresh(scale);
      Layer afresh = fresh.MakeWindowLayer(WindowLayout{});
      fresh.Paint(afresh, states[at]);
      int32_t wrong = 0;
      for (size_t pixel = 0; pixel < layer.Pixels.size(); ++pixel) {
        if (layer.Pixels[pixel] != afresh.Pixels[pixel]) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "pixels unlike the layer painted afresh";
    }
  }
}

// The status line says the run is paused once: not again when the notice after the facts
// begins by saying so (a breakpoint's reason).
TEST(StatusLineTest, SaysPausedOnce) {
  struct Case {
    bool Paused;
    std::string Notice;
    size_t Times;
  };
  const Case cases[] = {
      {true, "", 1},
      {true, "paused at pass 198: breakpoint: enters column 6, row 8", 1},
      {true, "saved vantle-0001.png", 1},
      {false, "", 0},
  };
  for (const bool hasPass : {false, true}) {
    for (const Case& c : cases) {
      LiveState state;
      state.HasPass = hasPass;
      state.Paused = c.Paused;
      state.Notice = c.Notice;
      std::string line = StatusFacts(state) + (c.Notice.empty() ? "" : "  " + c.Notice);
      size_t times = 0;
      for (size_t at = line.find("paused"); at != std::string::npos;
           at = line.find("paused", at + 1)) {
        ++times;
      }
      EXPECT_EQ(times, c.Times) << line;
    }
  }
}

// A line whose next lines are left out for room ends with an ellipsis within the width, and
// keeps as much of its text as fits: whole characters, a multi-byte one too.
TEST(StatusLineTest, ALineCutForRoomEndsWithAnEllipsis) {
  const TextPainter text(11);
  const std::string line = "pass 198: the cell ahead, column 6, row 8, is 1: ≠ 0 is true → turn";
  for (const int32_t width : {40, 120, 200, text.Width(line) + text.Width("…")}) {
    const std::string ended = EndedForRoom(text, line, width);
    ASSERT_GE(ended.size(), std::string("…").size());
    EXPECT_EQ(ended.substr(ended.size() - 3), "…") << width;
    EXPECT_LE(text.Width(ended), width) << ended;
    const std::string kept = ended.substr(0, ended.size() - 3);
    EXPECT_EQ(line.rfind(kept, 0), 0u) << ended;
    // One more character would not have fitted.
    if (kept.size() < line.size()) {
      size_t next = kept.size() + 1;
      while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
      if (line[kept.size()] != ' ') {
        EXPECT_GT(text.Width(line.substr(0, next) + "…"), width) << ended;
      }
    }
  }
  EXPECT_EQ(EndedForRoom(text, line, text.Width(line) + text.Width("…")), line + "…");
}

}  // namespace
