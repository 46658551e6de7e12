#include "app/window/PanelPainter.h"

#include <algorithm>

#include "app/window/MarkColours.h"
#include "platform/LayerDrawing.h"
#include "platform/WindowGeometry.h"

namespace {

// Colours, 0xAARRGGBB; the panel is opaque.
constexpr uint32_t kBack = kPanelBackColour;
constexpr uint32_t kHighlightBack = kPanelHighlightBackColour;
constexpr uint32_t kSelectedBack = kPanelSelectedBackColour;
constexpr uint32_t kMoreInk = kPanelMoreInkColour;

// Pixels at scale 1: the text's size, the margin around it, the space above a heading.
constexpr int32_t kTextSize = 11;
constexpr int32_t kMargin = 4;
constexpr int32_t kHeadingSpace = 4;
constexpr int32_t kScrollBarWidth = 6;  // the room beside the text for the marks of more
constexpr int32_t kMoreMark = 4;

// Characters a row with a mark before it is moved in by, and those a wrapped row's later
// lines are moved in by, so that they read as one.
constexpr int32_t kMarkIndent = 2;
constexpr int32_t kWrapIndent = 2;

// Texts whose lines are kept at most.
constexpr size_t kWrappedKept = 256;

}  // namespace

PanelPainter::PanelPainter(int32_t scale)
    : scale_(scale), text_(kTextSize * scale), character_(std::max(1, text_.Width("M"))) {}

Layer PanelPainter::MakePanelLayer(const WindowLayout& layout) const {
  return MakeLayer(Size(kPanelWidth), Size(InsideHeight(layout)));
}

std::vector<PanelBox> PanelPainter::Layout(const std::vector<PanelRow>& rows) const {
  std::vector<PanelBox> boxes;
  int32_t top = Size(kMargin);
  const int32_t room = Size(kPanelWidth - 2 * kMargin - kScrollBarWidth);
  for (const PanelRow& row : rows) {
    if (row.What == PanelRow::Kind::Heading && !boxes.empty()) top += Size(kHeadingSpace);
    const int32_t indent = row.Indent + (row.Swatch != 0 ? kMarkIndent : 0);
    // Every line gets the room of the later ones, which are moved in further.
    const int32_t width = std::max(character_, room - (indent + kWrapIndent) * character_);
    PanelBox box;
    box.Lines = Wrapped(row.Text, width);
    if (box.Lines.empty()) box.Lines.emplace_back();
    box.Top = top;
    box.Height = static_cast<int32_t>(box.Lines.size()) * text_.LineHeight();
    top += box.Height;
    boxes.push_back(std::move(box));
  }
  return boxes;
}

const std::vector<std::string>& PanelPainter::Wrapped(const std::string& text,
                                                      int32_t width) const {
  // The log and the forecast bring new text all the time: what is kept stays few.
  if (wrapped_.size() > kWrappedKept) wrapped_.clear();
  auto [at, added] = wrapped_.try_emplace(std::make_pair(width, text));
  if (added) at->second = text_.Wrap(text, width);
  return at->second;
}

int32_t PanelPainter::ContentHeight(const std::vector<PanelBox>& boxes) {
  return boxes.empty() ? 0 : boxes.back().Top + boxes.back().Height;
}

void PanelPainter::Paint(Layer& panel, const std::vector<PanelRow>& rows,
                         const std::vector<PanelBox>& boxes, int32_t scroll,
                         const std::optional<ValueAddress>& selected) const {
  PaintBand(panel, rows, boxes, 0, panel.Height, scroll, selected);
}

void PanelPainter::PaintBand(Layer& panel, const std::vector<PanelRow>& rows,
                             const std::vector<PanelBox>& boxes, int32_t top, int32_t bottom,
                             int32_t scroll, const std::optional<ValueAddress>& selected) const {
  top = std::clamp(top, 0, panel.Height);
  bottom = std::clamp(bottom, top, panel.Height);
  if (top == bottom) return;
  FillRect(panel, 0, top, panel.Width, bottom - top, kBack);
  for (size_t i = 0; i < rows.size() && i < boxes.size(); ++i) {
    const int32_t rowTop = boxes[i].Top - scroll;
    if (rowTop < bottom && rowTop + boxes[i].Height > top) {
      PaintRow(panel, rows[i], boxes[i], scroll, selected);
    }
  }
  // Marks at the right edge tell that there is more above or below, for the wheel.
  const int32_t side = Size(kMoreMark);
  const int32_t x = panel.Width - side - Size(1);
  const auto inBand = [&](int32_t y) { return y < bottom && y + side > top; };
  if (scroll > 0 && inBand(Size(1))) FillRect(panel, x, Size(1), side, side, kMoreInk);
  const int32_t lowMark = panel.Height - side - Size(1);
  if (ContentHeight(boxes) + Size(kMargin) - scroll > panel.Height && inBand(lowMark)) {
    FillRect(panel, x, lowMark, side, side, kMoreInk);
  }
}

void PanelPainter::PaintRow(Layer& panel, const PanelRow& row, const PanelBox& box, int32_t scroll,
                            const std::optional<ValueAddress>& selected) const {
  const int32_t top = box.Top - scroll;
  if (top + box.Height <= 0 || top >= panel.Height) return;
  const bool marked = row.Highlighted || (selected && row.Value == selected);
  FillRect(panel, 0, top, panel.Width - Size(kScrollBarWidth), box.Height,
           !marked           ? kBack
           : row.Highlighted ? kHighlightBack
                             : kSelectedBack);
  int32_t x = Size(kMargin) + row.Indent * character_;
  if (row.Swatch != 0) {
    const int32_t side = text_.LineHeight() / 2;
    FillRect(panel, x, top + (text_.LineHeight() - side) / 2, side, side, row.Swatch);
    x += kMarkIndent * character_;
  }
  for (size_t line = 0; line < box.Lines.size(); ++line) {
    const int32_t lineX = x + (line == 0 ? 0 : kWrapIndent * character_);
    text_.Draw(panel, lineX, top + static_cast<int32_t>(line) * text_.LineHeight(), box.Lines[line],
               row.Ink);
  }
}
