#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window/PanelRows.h"
#include "enemy/ValueAddress.h"
#include "platform/Layer.h"
#include "platform/TextPainter.h"
#include "platform/WindowGeometry.h"

// Where one row of the panel goes: the lines its text wraps to, and its box, in the panel's
// pixels from the top of its content (the panel scrolls over the content).
struct PanelBox {
  std::vector<std::string> Lines;
  int32_t Top = 0;
  int32_t Height = 0;
};

// Lays the panel's rows out at the window's scale and draws them into the panel's picture:
// each row's text wrapped to the panel's width, never cut, a mark before warnings, faults and
// the legend in its colour, the highlighted rows and the selected value on a lighter ground,
// and a mark at the top or bottom of the right edge while there is more to scroll to.
class PanelPainter {
 public:
  explicit PanelPainter(int32_t scale);

  // The picture a window of the layout shows as its panel, at scale: as high as its inside.
  Layer MakePanelLayer(const WindowLayout& layout) const;

  // The boxes of the rows, one for each, top to bottom.
  std::vector<PanelBox> Layout(const std::vector<PanelRow>& rows) const;

  // How high the laid out rows are, in all.
  static int32_t ContentHeight(const std::vector<PanelBox>& boxes);

  // Draws the rows into panel afresh, the content scrolled up by scroll pixels.
  void Paint(Layer& panel, const std::vector<PanelRow>& rows, const std::vector<PanelBox>& boxes,
             int32_t scroll, const std::optional<ValueAddress>& selected) const;

  // Draws the band of the panel from top to bottom (its pixels) afresh, with every row in it.
  void PaintBand(Layer& panel, const std::vector<PanelRow>& rows,
                 const std::vector<PanelBox>& boxes, int32_t top, int32_t bottom, int32_t scroll,
                 const std::optional<ValueAddress>& selected) const;

  // Draws one row afresh over its box, as Paint draws it.
  void PaintRow(Layer& panel, const PanelRow& row, const PanelBox& box, int32_t scroll,
                const std::optional<ValueAddress>& selected) const;

  int32_t LineHeight() const { return text_.LineHeight(); }

 private:
  int32_t Size(int32_t pixels) const { return pixels * scale_; }

  // The lines the text wraps to in width pixels: wrapped once, kept.
  const std::vector<std::string>& Wrapped(const std::string& text, int32_t width) const;

  int32_t scale_;
  TextPainter text_;
  int32_t character_;  // the width of one character: the font is monospaced
  // Text wrapped so far, by width and text: most rows stay the same from one showing to the next.
  mutable std::map<std::pair<int32_t, std::string>, std::vector<std::string>> wrapped_;
};
