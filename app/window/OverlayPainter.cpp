#include "app/window/OverlayPainter.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "app/window/ForecastPainter.h"
#include "app/window/KeyHelp.h"
#include "platform/LayerDrawing.h"
#include "platform/WindowGeometry.h"
#include "playfield/Geometry.h"
#include "playfield/Module1.h"

namespace {

// Colours, 0xAARRGGBB.
constexpr uint32_t kGridLine = 0x60FFFFFF;
constexpr uint32_t kIndexInk = 0xA0FFFFFF;
constexpr uint32_t kEnemyCell = 0xFFFFD000;
constexpr uint32_t kBlockTint = 0x60FF3030;
constexpr uint32_t kEmptyTint = 0x6030FF60;
constexpr uint32_t kFallOutline = 0xFFFF8020;
constexpr uint32_t kScriptOutline = 0xFF40A0FF;
constexpr uint32_t kLabelInk = 0xFFFFFFFF;
constexpr uint32_t kTrail = 0xC0FFE040;
constexpr uint32_t kStripBack = 0xFF202020;
constexpr uint32_t kStripInk = 0xFFE8E8E8;
constexpr uint32_t kDecisionInk = 0xFFA0D0FF;
constexpr uint32_t kForecastInk = 0xFF30E0FF;
constexpr uint32_t kDimming = 0xB0000000;
constexpr uint32_t kFaultInk = 0xFFFFB0B0;
constexpr uint32_t kHelpBack = 0xD0000000;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

OverlayPainter::OverlayPainter(int32_t scale)
    : scale_(scale), small_(9 * scale), text_(11 * scale), strip_(10 * scale) {}

Layer OverlayPainter::MakeWindowLayer() const {
  return MakeLayer(Size(kWindowInsideWidth), Size(kWindowInsideHeight));
}

int32_t OverlayPainter::AtX(int32_t playfieldX) const {
  return WindowX(playfieldX, scale_);
}

int32_t OverlayPainter::AtY(int32_t playfieldY) const {
  return WindowY(playfieldY, scale_);
}

bool OverlayPainter::Paint(Layer& layer, const LiveState& state) {
  // What lies above the strip is cleared only when something was drawn there: a status line
  // alone, pass after pass, touches the strip's rows only.
  if (state.OverlayShown) {
    // The grid and the cells' indices never change: the layer starts from a copy of them,
    // drawn once, which costs a tenth of drawing them again.
    if (grid_.Width != layer.Width || grid_.Height != layer.Height) {
      grid_ = MakeLayer(layer.Width, layer.Height);
      PaintGrid(grid_);
    }
    std::copy(grid_.Pixels.begin(), grid_.Pixels.end(), layer.Pixels.begin());
  } else if (paintedAboveStrip_) {
    Clear(layer);
  } else {
    ClearRows(layer, Size(kStripTop), layer.Height);
  }
  paintedAboveStrip_ = state.OverlayShown || state.Fault || state.HelpShown;
  bool shown = false;
  if (state.OverlayShown) {
    PaintTrail(layer, state);
    if (state.Forecast) PaintForecast(layer, *state.Forecast, scale_);
    PaintLooks(layer, state);
    shown = true;
  }
  if (state.Fault) {
    PaintFault(layer, *state.Fault);
    shown = true;
  }
  if (state.HelpShown) {
    PaintHelp(layer);
    shown = true;
  }
  if (state.StatusShown || state.OverlayShown) {
    PaintStatus(layer, state);
    shown = true;
  } else if (!state.Notice.empty()) {
    PaintNotice(layer, state.Notice);
    shown = true;
  }
  return shown;
}

void OverlayPainter::PaintGrid(Layer& layer) const {
  // The last line of each kind lies on the playfield's last pixel, inside it.
  for (int32_t line = 0; line <= kColumns; ++line) {
    const int32_t x = AtX(line * kCellSize) - (line == kColumns ? 1 : 0);
    FillRect(layer, x, AtY(0), 1, Size(kPlayfieldSide), kGridLine);
  }
  for (int32_t line = 0; line <= kRows; ++line) {
    const int32_t y = AtY(line * kCellSize) - (line == kRows ? 1 : 0);
    FillRect(layer, AtX(0), y, Size(kPlayfieldSide), 1, kGridLine);
  }
  for (int32_t index = 1; index <= TileMap::kLast; ++index) {
    const Coord cell = CellOf(index);
    small_.Draw(layer, AtX(CellEdge(cell.X)) + Size(1) + 1, AtY(CellEdge(cell.Y)) + 1,
                std::to_string(index), kIndexInk);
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

void OverlayPainter::PaintStatus(Layer& layer, const LiveState& state) const {
  const int32_t top = Size(kStripTop);
  FillRect(layer, 0, top, layer.Width, layer.Height - top, kStripBack);
  const int32_t left = Size(kPlayfieldLeft);
  const int32_t width = layer.Width - 2 * left;
  int32_t y = top + Size(1);
  std::string facts = StatusFacts(state);
  if (!state.Notice.empty()) facts += "  " + state.Notice;
  if (!state.EditWords.empty()) facts += "\n" + state.EditWords;
  const auto say = [&](const std::string& text, uint32_t ink) {
    for (const std::string& line : strip_.Wrap(text, width)) {
      if (y + strip_.LineHeight() > layer.Height) return;
      strip_.Draw(layer, left, y, line, ink);
      y += strip_.LineHeight();
    }
  };
  say(facts, kStripInk);
  if (state.Forecast && !state.Fault) say(state.Forecast->Words, kForecastInk);
  say(state.Fault ? *state.Fault : state.LastDecision, state.Fault ? kFaultInk : kDecisionInk);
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
  const int32_t height = static_cast<int32_t>(lines.size()) * strip_.LineHeight() + Size(12);
  const int32_t top = AtY((kPlayfieldSide - height / scale_) / 2);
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
