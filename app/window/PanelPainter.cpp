#include "app/window/PanelPainter.h"

#include <algorithm>

#include "platform/LayerDrawing.h"
#include "platform/WindowGeometry.h"

namespace {

// Colours, 0xAARRGGBB; the panel is opaque.
constexpr uint32_t kBack = 0xFF202428;
constexpr uint32_t kHighlightBack = 0xFF34506C;
constexpr uint32_t kSelectedBack = 0xFF2C6A44;
constexpr uint32_t kScrollBar = 0xFF707880;

// Pixels at scale 1: the text's size, the margin around it, the space above a heading.
constexpr int32_t kTextSize = 11;
constexpr int32_t kMargin = 4;
constexpr int32_t kHeadingSpace = 4;
constexpr int32_t kScrollBarWidth = 3;

// Characters a row with a mark before it is moved in by, and those a wrapped row's later
// lines are moved in by, so that they read as one.
constexpr int32_t kMarkIndent = 2;
constexpr int32_t kWrapIndent = 2;

}  // namespace

PanelPainter::PanelPainter(int32_t scale)
    : scale_(scale), text_(kTextSize * scale), character_(std::max(1, text_.Width("M"))) {}

Layer PanelPainter::MakePanelLayer() const {
  return MakeLayer(Size(kPanelWidth), Size(kPanelHeight));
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
    box.Lines = text_.Wrap(row.Text, width);
    if (box.Lines.empty()) box.Lines.emplace_back();
    box.Top = top;
    box.Height = static_cast<int32_t>(box.Lines.size()) * text_.LineHeight();
    top += box.Height;
    boxes.push_back(std::move(box));
  }
  return boxes;
}

int32_t PanelPainter::ContentHeight(const std::vector<PanelBox>& boxes) {
  return boxes.empty() ? 0 : boxes.back().Top + boxes.back().Height;
}

void PanelPainter::Paint(Layer& panel, const std::vector<PanelRow>& rows,
                         const std::vector<PanelBox>& boxes, int32_t scroll,
                         const std::optional<ValueAddress>& selected) const {
  FillRect(panel, 0, 0, panel.Width, panel.Height, kBack);
  for (size_t i = 0; i < rows.size() && i < boxes.size(); ++i) {
    const PanelRow& row = rows[i];
    const PanelBox& box = boxes[i];
    const int32_t top = box.Top - scroll;
    if (top + box.Height <= 0 || top >= panel.Height) continue;
    if (row.Highlighted || (selected && row.Value == selected)) {
      FillRect(panel, 0, top, panel.Width - Size(kScrollBarWidth), box.Height,
               row.Highlighted ? kHighlightBack : kSelectedBack);
    }
    int32_t x = Size(kMargin) + row.Indent * character_;
    if (row.Swatch != 0) {
      const int32_t side = text_.LineHeight() / 2;
      FillRect(panel, x, top + (text_.LineHeight() - side) / 2, side, side, row.Swatch);
      x += kMarkIndent * character_;
    }
    for (size_t line = 0; line < box.Lines.size(); ++line) {
      const int32_t lineX = x + (line == 0 ? 0 : kWrapIndent * character_);
      text_.Draw(panel, lineX, top + static_cast<int32_t>(line) * text_.LineHeight(),
                 box.Lines[line], row.Ink);
    }
  }
  // A bar on the right tells how much of the content the panel shows, and where.
  const int32_t content = ContentHeight(boxes) + Size(kMargin);
  if (content > panel.Height) {
    const int32_t bar = std::max(Size(8), panel.Height * panel.Height / content);
    const int32_t at = (panel.Height - bar) * scroll / std::max(1, content - panel.Height);
    FillRect(panel, panel.Width - Size(kScrollBarWidth), at, Size(kScrollBarWidth), bar,
             kScrollBar);
  }
}
