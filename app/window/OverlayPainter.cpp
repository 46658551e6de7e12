#include "app/window/OverlayPainter.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "app/window/ForecastPainter.h"
#include "app/window/Ghosts.h"
#include "app/window/KeyHelp.h"
#include "app/window/MarkColours.h"
#include "app/window/TimelinePainter.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "platform/LayerDrawing.h"
#include "platform/WindowGeometry.h"

namespace {

// Colours, 0xAARRGGBB.
// The grid and the indices are light with a dark edge, so that they read on the white of an
// empty cell as on the bricks of a block.
constexpr uint32_t kGridLine = kGridLineColour;
constexpr uint32_t kGridEdge = kGridEdgeColour;
constexpr uint32_t kIndexInk = kIndexInkColour;
constexpr uint32_t kIndexEdge = kIndexEdgeColour;
constexpr uint32_t kEnemyCell = kCountedCellColour;
constexpr uint32_t kDrawnCell = kDrawnCellColour;
constexpr uint32_t kBlockTint = kBlockTintColour;
constexpr uint32_t kEmptyTint = kEmptyTintColour;
constexpr uint32_t kFallOutline = kFallProbeColour;
constexpr uint32_t kScriptOutline = kScriptProbeColour;
constexpr uint32_t kLabelInk = kLabelInkColour;
constexpr uint32_t kBlockValueBacking = kBlockValueBackingColour;
constexpr uint32_t kTrail = kTrailColour;
constexpr uint32_t kStripBack = kStripBackColour;
constexpr uint32_t kStripInk = kStripInkColour;
constexpr uint32_t kDecisionInk = kDecisionInkColour;
constexpr uint32_t kForecastInk = kForecastInkColour;
constexpr uint32_t kDimming = kDimmingColour;
constexpr uint32_t kFaultInk = kOverlayFaultInkColour;
constexpr uint32_t kHelpBack = kHelpBackColour;
constexpr uint32_t kBreakInk = kBreakInkColour;
constexpr uint32_t kBreakEdge = kBreakEdgeColour;
// How much of the enemy a ghost shows: faint along the trail and the path, more of it where it
// stands on its start or where a drag would put it.
constexpr uint32_t kGhostAlpha = 0x58;
constexpr uint32_t kStandingGhostAlpha = 0x90;

// A line of the status line, in its ink.
struct StripLine {
  std::string Text;
  uint32_t Ink;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

OverlayPainter::OverlayPainter(int32_t scale)
    : scale_(scale), small_(9 * scale), text_(11 * scale), strip_(10 * scale) {}

Layer OverlayPainter::MakeWindowLayer(const WindowLayout& layout) const {
  return MakeLayer(Size(kWindowInsideWidth), Size(InsideHeight(layout)));
}

int32_t OverlayPainter::AtX(int32_t playfieldX) const {
  return WindowX(playfieldX, scale_);
}

int32_t OverlayPainter::AtY(int32_t playfieldY) const {
  return WindowY(playfieldY, scale_);
}

bool OverlayPainter::Paint(Layer& layer, const LiveState& state) {
  // The layer is drawn whole from the state, over the grid or over nothing: what it shows never
  // depends on what it showed before.
  if (state.OverlayShown) {
    StartFromGrid(layer);
  } else {
    Clear(layer);
  }
  const bool statusShown = state.StatusShown || state.OverlayShown;
  bool shown = false;
  // The ghosts lie under the overlay's lines and marks.
  if (PaintGhosts(layer, state)) shown = true;
  if (state.OverlayShown || state.BlockValuesShown) {
    shown = true;
    PaintBlockValues(layer, state.Map);
  }
  if (state.OverlayShown) {
    PaintTrail(layer, state);
    if (state.Forecast) PaintForecast(layer, *state.Forecast, scale_);
    PaintLooks(layer, state);
    shown = true;
  }
  if (!state.BreakCells.empty()) {
    PaintBreakCells(layer, state);
    shown = true;
  }
  if (state.Fault) {
    PaintFault(layer, *state.Fault);
    shown = true;
  }
  if (statusShown) {
    PaintStatus(layer, state);
    shown = true;
  } else if (!state.Notice.empty()) {
    PaintNotice(layer, state.Notice);
    shown = true;
  }
  // The help lies over everything, the strip too.
  if (state.HelpShown) {
    PaintHelp(layer);
    shown = true;
  }
  return shown;
}

void OverlayPainter::StartFromGrid(Layer& layer) {
  // The grid and the cells' indices never change: the layer starts from a copy of them, drawn
  // once, which costs a tenth of drawing them again.
  if (grid_.Width != layer.Width || grid_.Height != layer.Height) {
    grid_ = MakeLayer(layer.Width, layer.Height);
    PaintGrid(grid_);
  }
  layer.Pixels = grid_.Pixels;
}

void OverlayPainter::PaintGrid(Layer& layer) const {
  // The last line of each kind lies on the playfield's last pixel, inside it.
  for (int32_t line = 0; line <= kColumns; ++line) {
    const int32_t x = AtX(line * kCellSize) - (line == kColumns ? 1 : 0);
    FillRect(layer, x, AtY(0), 1, Size(kPlayfieldSide), kGridLine);
    FillRect(layer, x + (line == kColumns ? -1 : 1), AtY(0), 1, Size(kPlayfieldSide), kGridEdge);
  }
  for (int32_t line = 0; line <= kRows; ++line) {
    const int32_t y = AtY(line * kCellSize) - (line == kRows ? 1 : 0);
    FillRect(layer, AtX(0), y, Size(kPlayfieldSide), 1, kGridLine);
    FillRect(layer, AtX(0), y + (line == kRows ? -1 : 1), Size(kPlayfieldSide), 1, kGridEdge);
  }
  for (int32_t index = 1; index <= TileMap::kLast; ++index) {
    const Coord cell = CellOf(index);
    const int32_t x = AtX(CellEdge(cell.X)) + Size(1) + 1, y = AtY(CellEdge(cell.Y)) + 1;
    const std::string text = std::to_string(index);
    small_.Draw(layer, x + Size(1), y + Size(1), text, kIndexEdge);  // a shadow, below right
    small_.Draw(layer, x, y, text, kIndexInk);
  }
}

void OverlayPainter::PaintBlockValues(Layer& layer, const TileMap* map) const {
  if (!map) return;
  // Every block looks alike in the picture; the script tells their values apart, so the
  // designer sees them: on a dark backing, at the cell's bottom left.
  for (int32_t index = 1; index <= TileMap::kLast; ++index) {
    const int16_t value = (*map)(index);
    if (value == 0 || value == 1) continue;
    const Coord cell = CellOf(index);
    const std::string label = std::to_string(value);
    const int32_t x = AtX(CellEdge(cell.X)) + Size(1) + 1;
    const int32_t y = AtY(CellEdge(cell.Y)) + Size(kCellSize) - small_.LineHeight() - Size(1);
    FillRect(layer, x - 1, y, small_.Width(label) + 2, small_.LineHeight(), kBlockValueBacking);
    small_.Draw(layer, x, y, label, kLabelInk);
  }
}

void OverlayPainter::PaintCell(Layer& layer, int32_t index, uint32_t outline, uint32_t tint,
                               int32_t thickness, const std::string& label) const {
  if (index < 1 || index > TileMap::kLast) return;  // no cell of the playfield: nothing to point at
  const Coord cell = CellOf(index);
  const int32_t x = AtX(CellEdge(cell.X)), y = AtY(CellEdge(cell.Y));
  if (tint) FillRect(layer, x, y, Size(kCellSize), Size(kCellSize), tint);
  RectOutline(layer, x, y, Size(kCellSize), Size(kCellSize), thickness, outline);
  if (!label.empty()) {
    const int32_t width = small_.Width(label);
    small_.Draw(layer, x + Size(kCellSize) - width - Size(2),
                y + Size(kCellSize) - small_.LineHeight(), label, kLabelInk);
  }
}

void OverlayPainter::PaintLooks(Layer& layer, const LiveState& state) const {
  if (!state.HasPass) return;
  const auto tintOf = [](int32_t value) { return value != 0 ? kBlockTint : kEmptyTint; };
  if (state.LastFall) {
    const FallingCheck& fall = *state.LastFall;
    PaintCell(layer, fall.Below, kFallOutline, tintOf(fall.BelowValue), Size(1),
              std::to_string(fall.BelowValue));
    if (fall.TwoBelowValue) {
      PaintCell(layer, fall.Below + kColumns, kFallOutline, tintOf(*fall.TwoBelowValue), Size(1),
                std::to_string(*fall.TwoBelowValue));
    }
  }
  if (state.LastCheck && state.LastCheck->Compares) {
    PaintCell(layer, state.LastCheck->CellIndex, kScriptOutline, tintOf(state.LastCheck->Found),
              Size(2), std::to_string(state.LastCheck->Found));
  } else if (state.LastCheck) {
    PaintCell(layer, state.LastCheck->CellIndex, kScriptOutline, 0, Size(2), "");
  }
  if (state.Cell.X >= 1 && state.Cell.X <= kColumns && state.Cell.Y >= 1 && state.Cell.Y <= kRows) {
    PaintCell(layer, MapIndex(state.Cell.X, state.Cell.Y), kEnemyCell, 0, Size(2), "");
  }
  // A landed enemy is seen a row below the cell the rules count: that cell gets a box of its
  // own, inside the falling rule's outline, which marks the same cell.
  const Coord drawn = DrawnCell(state.Cell, state.Offset);
  if (!(drawn == state.Cell) && drawn.X >= 1 && drawn.X <= kColumns && drawn.Y >= 1 &&
      drawn.Y <= kRows) {
    RectOutline(layer, AtX(CellEdge(drawn.X)) + Size(2), AtY(CellEdge(drawn.Y)) + Size(2),
                Size(kCellSize - 4), Size(kCellSize - 4), Size(2), kDrawnCell);
  }
}

bool OverlayPainter::PaintGhosts(Layer& layer, const LiveState& state) {
  const std::optional<EnemyBox> standing = StartShown(state);
  if (!state.GhostsShown && !standing && !state.Dragged) return false;
  // The ghosts are blended over each other at scale 1; the layer above the strip is clear
  // here, and a pixel blended over a clear one is that pixel, so each is then copied to its
  // square at the scale: the same layer as blending each ghost there, in a fraction of the time.
  ghosts_.assign(static_cast<size_t>(kPlayfieldSide) * kPlayfieldSide, 0);
  if (state.GhostsShown) {
    for (const EnemyBox& ghost : GhostsOf(state)) AddGhost(ghost, kGhostAlpha);
  }
  if (standing) AddGhost(*standing, kStandingGhostAlpha);
  if (state.Dragged) AddGhost(*state.Dragged, kStandingGhostAlpha);
  for (int32_t y = 0; y < kPlayfieldSide; ++y) {
    const uint32_t* row = ghosts_.data() + static_cast<size_t>(y) * kPlayfieldSide;
    for (int32_t x = 0; x < kPlayfieldSide; ++x) {
      if (row[x] == 0) continue;
      for (int32_t down = 0; down < scale_; ++down) {
        uint32_t* to = layer.Pixels.data() + layer.Index(AtX(x), AtY(y) + down);
        std::fill(to, to + scale_, row[x]);
      }
    }
  }
  return true;
}

void OverlayPainter::AddGhost(const EnemyBox& box, uint32_t alpha) {
  // The part of the box off the playfield is not drawn, as a pass draws nothing there.
  for (const FramePixel& pixel : FrameAt(box.Column)) {
    const int64_t x = int64_t{box.X} + pixel.X, y = int64_t{box.Y} + pixel.Y;
    if (!OnPlayfield(x, y)) continue;
    uint32_t& to = ghosts_[static_cast<size_t>(y * kPlayfieldSide + x)];
    to = BlendOver(alpha << 24 | pixel.Colour, to);
  }
}

const std::vector<OverlayPainter::FramePixel>& OverlayPainter::FrameAt(int16_t column) {
  const auto [found, added] = frames_.try_emplace(column);
  std::vector<FramePixel>& frame = found->second;
  if (!added || !sheet_ || 2 * kBoxHeight > sheet_->Height()) return frame;
  // What the two blits of a pass would draw over white: the mask keeps what it does not cover
  // (white, seen through), and the frame fills the rest. A frame past the sheet draws nothing,
  // as a pass draws nothing of it.
  for (int32_t y = 0; y < kBoxHeight; ++y) {
    for (int32_t x = 0; x < kBoxWidth; ++x) {
      const int32_t at = column + x;
      if (at < 0 || at >= sheet_->Width()) continue;
      const uint32_t mask = sheet_->Pixel(at, kBoxHeight + y) & 0xFFFFFF;
      if (mask != 0xFFFFFF) frame.push_back({x, y, (mask | sheet_->Pixel(at, y)) & 0xFFFFFF});
    }
  }
  return frame;
}

void OverlayPainter::PaintBreakCells(Layer& layer, const LiveState& state) const {
  // A red dot with a white edge in the cell's top-right corner, and a red frame round the cell.
  for (const Coord& cell : state.BreakCells) {
    if (cell.X < 1 || cell.X > kColumns || cell.Y < 1 || cell.Y > kRows) continue;
    const int32_t x = AtX(CellEdge(cell.X)), y = AtY(CellEdge(cell.Y));
    RectOutline(layer, x, y, Size(kCellSize), Size(kCellSize), Size(1), kBreakInk);
    const int32_t dot = Size(9), left = x + Size(kCellSize - 11), top = y + Size(2);
    FillRect(layer, left, top, dot, dot, kBreakEdge);
    FillRect(layer, left + Size(1), top + Size(1), dot - Size(2), dot - Size(2), kBreakInk);
  }
}

void OverlayPainter::PaintTrail(Layer& layer, const LiveState& state) const {
  // The trail follows the middle of the enemy's box, pass after pass.
  const TrailPoint* last = nullptr;
  for (const TrailPoint& point : state.Trail) {
    if (last) {
      Line(layer, AtX(last->X + kBoxWidth / 2), AtY(last->Y + kBoxHeight / 2),
           AtX(point.X + kBoxWidth / 2), AtY(point.Y + kBoxHeight / 2), kTrail);
    }
    last = &point;
  }
}

void OverlayPainter::PaintStatus(Layer& layer, const LiveState& state) {
  const int32_t top = Size(kStripTop);
  const int32_t left = Size(kPlayfieldLeft);
  const int32_t width = layer.Width - 2 * left;
  const int32_t height = strip_.LineHeight();
  // Below the timeline's rows, when it is shown, the text stops: what does not fit is left out.
  const bool timeline = state.Timeline.Marks != nullptr;
  const int32_t bottom = timeline ? Size(kTimelineTop) : layer.Height;
  std::vector<StripLine> lines;
  int32_t y = top + Size(1);
  std::string facts = StatusFacts(state);
  if (!state.Notice.empty()) facts += "  " + state.Notice;
  if (!state.EditWords.empty()) facts += "\n" + state.EditWords;
  bool cut = false;
  const auto say = [&](const std::string& text, uint32_t ink) {
    for (std::string& line : strip_.Wrap(text, width)) {
      if (y + height > bottom) {
        cut = true;
        return;
      }
      lines.push_back(StripLine{std::move(line), ink});
      y += height;
    }
  };
  say(facts, kStripInk);
  if (state.OverlayShown && state.Forecast && !state.Fault) {
    say(state.Forecast->Words, kForecastInk);
  }
  say(state.Fault ? *state.Fault : state.LastDecision, state.Fault ? kFaultInk : kDecisionInk);
  // What is left out for room is marked: the last line shown ends with an ellipsis (the panel
  // holds it whole).
  if (cut && !lines.empty()) lines.back().Text = EndedForRoom(strip_, lines.back().Text, width);
  FillRect(layer, 0, top, layer.Width, layer.Height - top, kStripBack);
  y = top + Size(1);
  for (const StripLine& line : lines) {
    strip_.Draw(layer, left, y, line.Text, line.Ink);
    y += height;
  }
  PaintTimeline(layer, state.Timeline, scale_, small_);
}

std::string EndedForRoom(const TextPainter& text, std::string line, int32_t width) {
  const std::string ellipsis = "…";
  const auto dropLast = [&line] {
    // One character: its UTF-8 continuation bytes go with it.
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) {
      line.pop_back();
    }
    if (!line.empty()) line.pop_back();
  };
  while (!line.empty() && text.Width(line + ellipsis) > width) dropLast();
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + ellipsis;
}

void OverlayPainter::PaintNotice(Layer& layer, const std::string& notice) const {
  const int32_t top = Size(kStripTop);
  FillRect(layer, 0, top, layer.Width, strip_.LineHeight() + Size(2), kStripBack);
  strip_.Draw(layer, Size(kPlayfieldLeft), top + Size(1), notice, kStripInk);
}

void OverlayPainter::PaintHelp(Layer& layer) const {
  // In the status line's type, each line of the help whole within the box; wrapped should the
  // font ever not fit it.
  std::vector<std::string> lines;
  for (const std::string& line : Lines(KeyHelp())) {
    for (std::string& part : strip_.Wrap(line, Size(kPlayfieldSide - 32))) lines.push_back(part);
  }
  // The box takes the height of the window's inside, the strip's too, as far as it needs.
  const int32_t height = static_cast<int32_t>(lines.size()) * strip_.LineHeight() + Size(12);
  const int32_t top = std::max(0, (layer.Height - height) / 2);
  FillRect(layer, AtX(8), top, Size(kPlayfieldSide - 16), height, kHelpBack);
  int32_t y = top + Size(6);
  for (const std::string& line : lines) {
    strip_.Draw(layer, AtX(16), y, line, kStripInk);
    y += strip_.LineHeight();
  }
}

void OverlayPainter::PaintFault(Layer& layer, const std::string& message) const {
  FillRect(layer, AtX(0), AtY(0), Size(kPlayfieldSide), Size(kPlayfieldSide), kDimming);
  const std::vector<std::string> lines = text_.Wrap(message, Size(kPlayfieldSide - 16));
  int32_t y = AtY(12);
  for (const std::string& line : lines) {
    if (y + text_.LineHeight() > AtY(kPlayfieldSide)) break;
    text_.Draw(layer, AtX(8), y, line, kFaultInk);
    y += text_.LineHeight();
  }
}
