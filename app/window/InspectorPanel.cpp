#include "app/window/InspectorPanel.h"

#include <algorithm>
#include <utility>

#include "platform/WindowGeometry.h"

namespace {

// A drag turns a number by one step every so many pixels (at scale 1).
constexpr int32_t kDragStep = 8;
// A notch of the wheel over no number scrolls the panel by so many lines.
constexpr int32_t kLinesANotch = 3;

}  // namespace

InspectorPanel::InspectorPanel(Screen& screen)
    : screen_(screen),
      scale_(screen.Scale()),
      painter_(std::in_place, scale_),
      layer_(painter_->MakePanelLayer(screen.Layout())) {
  Paint();
}

void InspectorPanel::Rescale() {
  const int32_t from = std::exchange(scale_, screen_.Scale());
  if (scale_ == from) return;
  painter_.emplace(scale_);
  layer_ = painter_->MakePanelLayer(screen_.Layout());
  sent_.clear();  // the new layer goes to the window whole
  // The rows are laid out afresh at the new scale, the same row at the top as before.
  boxes_ = painter_->Layout(rows_);
  logRoom_ = 0;
  KeepTheLogsRoom(rows_, boxes_);
  scroll_ = scroll_ / from * scale_;
  if (held_) held_->second = held_->second / from * scale_;
  HoldOrScroll();
  Paint();
}

void InspectorPanel::Show(std::vector<PanelRow> rows, std::string definition) {
  if (rows == rows_ && definition == definition_) return;
  std::vector<PanelBox> boxes = painter_->Layout(rows);
  KeepTheLogsRoom(rows, boxes);
  rows_ = std::move(rows);
  boxes_ = std::move(boxes);
  definition_ = std::move(definition);
  HoldOrScroll();
  // A value that is gone (the file changed) is selected no more.
  if (selected_ && std::none_of(rows_.begin(), rows_.end(),
                                [this](const PanelRow& row) { return row.Value == selected_; })) {
    selected_.reset();
  }
  Paint();
}

bool InspectorPanel::Mouse(const MouseEvent& event) {
  // The window's margins around a layout smaller than the window are no one's.
  const bool over = event.X >= kWindowInsideWidth * scale_ &&
                    event.X < kWindowInsideWidth * scale_ + layer_.Width && event.Y >= 0 &&
                    event.Y < layer_.Height;
  switch (event.What) {
    case MouseEvent::Kind::Press:
      if (!over) return false;
      if (event.Which == MouseEvent::Button::Left) {
        if (const std::optional<size_t> row = RowAt(event.X, event.Y)) {
          Press(*row);
          dragX_ = event.X;
        }
      }
      return true;
    case MouseEvent::Kind::Move:
      if (!dragging_) {
        Let();  // the pointer moves on: the turn of the wheel is over
        return over;
      }
      // Whole steps only: the rest of the way counts towards the next.
      if (const int32_t steps = (event.X - dragX_) / (kDragStep * scale_); steps != 0) {
        dragX_ += steps * kDragStep * scale_;
        Turn(*dragging_, steps);
      }
      return true;
    case MouseEvent::Kind::Release:
      if (!dragging_) return over;
      dragging_.reset();
      Let();
      return true;
    case MouseEvent::Kind::Leave:
      if (!dragging_) Let();  // as a move off the panel
      return false;
    case MouseEvent::Kind::Wheel: {
      if (!over) return false;
      const std::optional<size_t> row = RowAt(event.X, event.Y);
      if (turn_ && row && rows_[*row].Value && !rows_[*row].Choice) {
        Turn(*rows_[*row].Value, event.Notches);
      } else {
        ScrollBy(-event.Notches * kLinesANotch * painter_->LineHeight());
        Paint();
      }
      return true;
    }
  }
  return false;
}

bool InspectorPanel::Pressed(const KeyPress& key) {
  const bool turns = key.Pressed == Key::Up || key.Pressed == Key::Down;
  if (!turns && !key.Released) Let();
  if (!turns || key.Released || !selected_) return false;
  Turn(*selected_, key.Pressed == Key::Up ? 1 : -1);
  return true;
}

void InspectorPanel::Press(size_t index) {
  const PanelRow& row = rows_[index];
  if (row.Value) {
    selected_ = row.Value;
    if (row.Choice) {
      Turn(*row.Value, 1);
    } else {
      dragging_ = row.Value;
    }
  } else if (row.About) {
    // A warning or the fault selects the value it is about.
    selected_ = ValueAt(rows_, *row.About, definition_, row.Text);
    if (selected_) ScrollTo(*selected_);
  }
  Paint();
}

void InspectorPanel::Turn(const ValueAddress& value, int32_t steps) {
  if (!turn_ || steps == 0) return;
  // The row of the value stays where it is on the window, under the pointer, until the gesture
  // ends, however the rows around it change meanwhile.
  if (!held_ || held_->first != value) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].Value == value) held_ = std::make_pair(value, boxes_[i].Top - scroll_);
    }
  }
  turn_(value, steps);
}

void InspectorPanel::HoldOrScroll() {
  if (held_) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].Value != held_->first) continue;
      // Scrolled as far as it takes, beyond the content's ends too while it lasts.
      scroll_ = boxes_[i].Top - held_->second;
      return;
    }
  }
  ScrollBy(0);
}

void InspectorPanel::Let() {
  if (!held_) return;
  held_.reset();
  const int32_t scroll = scroll_;
  ScrollBy(0);
  if (scroll != scroll_) Paint();
}

void InspectorPanel::KeepTheLogsRoom(const std::vector<PanelRow>& rows,
                                     std::vector<PanelBox>& boxes) {
  const auto isLog = [](const PanelRow& row) { return row.What == PanelRow::Kind::Log; };
  const auto first = std::find_if(rows.begin(), rows.end(), isLog);
  if (first == rows.end()) {
    logRoom_ = 0;
    return;
  }
  const size_t from = static_cast<size_t>(first - rows.begin());
  const size_t last =
      rows.size() - 1 -
      static_cast<size_t>(std::find_if(rows.rbegin(), rows.rend(), isLog) - rows.rbegin());
  const int32_t height = boxes[last].Top + boxes[last].Height - boxes[from].Top;
  logRoom_ = std::max(logRoom_, height);
  for (size_t i = last + 1; i < boxes.size(); ++i) boxes[i].Top += logRoom_ - height;
}

void InspectorPanel::ScrollBy(int32_t pixels) {
  const int32_t most =
      std::max(0, PanelPainter::ContentHeight(boxes_) + painter_->LineHeight() - layer_.Height);
  scroll_ = std::clamp(scroll_ + pixels, 0, most);
}

void InspectorPanel::ScrollTo(const ValueAddress& value) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].Value != value) continue;
    const PanelBox& box = boxes_[i];
    if (box.Top < scroll_) {
      ScrollBy(box.Top - scroll_);
    } else if (box.Top + box.Height > scroll_ + layer_.Height) {
      ScrollBy(box.Top + box.Height - scroll_ - layer_.Height);
    }
    return;
  }
}

std::optional<size_t> InspectorPanel::RowAt(int32_t windowX, int32_t windowY) const {
  if (windowX < kWindowInsideWidth * scale_ ||
      windowX >= kWindowInsideWidth * scale_ + layer_.Width || windowY < 0 ||
      windowY >= layer_.Height) {
    return std::nullopt;
  }
  const int32_t y = windowY + scroll_;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (y >= boxes_[i].Top && y < boxes_[i].Top + boxes_[i].Height) return i;
  }
  return std::nullopt;
}

std::optional<std::pair<int32_t, int32_t>> InspectorPanel::WindowPointOf(size_t row) const {
  if (row >= boxes_.size()) return std::nullopt;
  const int32_t y = boxes_[row].Top - scroll_ + painter_->LineHeight() / 2;
  if (y < 0 || y >= layer_.Height) return std::nullopt;
  return std::make_pair(kWindowInsideWidth * scale_ + layer_.Width / 3, y);
}

void InspectorPanel::Paint() {
  // The panel is drawn whole, so that what it shows is always what a fresh drawing of the same
  // rows shows; only the pixel rows that differ from those sent last go to the display.
  painter_->Paint(layer_, rows_, boxes_, scroll_, selected_);
  const auto width = static_cast<size_t>(layer_.Width);
  const auto differs = [&](int32_t y) {
    const auto at = static_cast<size_t>(y) * width;
    return !std::equal(layer_.Pixels.begin() + static_cast<std::ptrdiff_t>(at),
                       layer_.Pixels.begin() + static_cast<std::ptrdiff_t>(at + width),
                       sent_.begin() + static_cast<std::ptrdiff_t>(at));
  };
  if (sent_.size() != layer_.Pixels.size()) {
    sent_ = layer_.Pixels;
    return screen_.ShowPanel(&layer_, 0, layer_.Height);
  }
  int32_t top = 0, bottom = layer_.Height;
  while (top < bottom && !differs(top)) ++top;
  while (bottom > top && !differs(bottom - 1)) --bottom;
  if (top == bottom) return;
  std::copy(
      layer_.Pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(top) * width),
      layer_.Pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(bottom) * width),
      sent_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(top) * width));
  screen_.ShowPanel(&layer_, top, bottom);
}
