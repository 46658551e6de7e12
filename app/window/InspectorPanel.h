#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/PanelPainter.h"
#include "app/window/PanelRows.h"
#include "enemy/ValueAddress.h"
#include "platform/Layer.h"
#include "platform/Screen.h"

// The panel beside the playfield: it shows the rows it is given, scrolls with the wheel, selects
// what a click names, and turns values through its TurnValue, if any (a click on a choice, the
// wheel or a drag over a number, Up and Down on the selected one).
class InspectorPanel {
 public:
  explicit InspectorPanel(Screen& screen);

  // Who turns values from now on; an empty one leaves the values shown only.
  void SetTurnValue(TurnValue turn) { turn_ = std::move(turn); }

  // Shows rows; definition names plonket.xml as messages do. The picture is drawn again, whole,
  // only when what it shows changed, and sent to the display where its pixels changed.
  void Show(std::vector<PanelRow> rows, std::string definition);

  // Draws the panel afresh at the window's scale, when that changed.
  void Rescale();

  // A mouse event of the window: whether it was the panel's (over it, or a drag begun there).
  bool Mouse(const MouseEvent& event);

  // A key: whether it was the panel's (Up or Down with a value selected).
  bool Pressed(const KeyPress& key);

  const std::vector<PanelRow>& Rows() const { return rows_; }
  const Layer& Picture() const { return layer_; }  // what the window shows as the panel
  const std::optional<ValueAddress>& Selected() const { return selected_; }

  // The window pixel at the middle of the first line of the row numbered row, when it is in
  // sight: for a click on it.
  std::optional<std::pair<int32_t, int32_t>> WindowPointOf(size_t row) const;

 private:
  // The row under a window pixel, if any.
  std::optional<size_t> RowAt(int32_t windowX, int32_t windowY) const;
  void Press(size_t row);
  void Turn(const ValueAddress& value, int32_t steps);
  void ScrollBy(int32_t pixels);
  // Scrolls so that the row of the value being turned stays where it was, else within the
  // content; Let ends the hold, when the gesture that turns it ends.
  void HoldOrScroll();
  void Let();
  void ScrollTo(const ValueAddress& value);
  // The decision log keeps the most room its lines have taken since it was last empty: the
  // rows below it stay where they are while its lines wrap to more or fewer lines.
  void KeepTheLogsRoom(const std::vector<PanelRow>& rows, std::vector<PanelBox>& boxes);
  void Paint();

  Screen& screen_;
  int32_t scale_;
  std::optional<PanelPainter> painter_;  // at the window's scale, made anew when it changes
  Layer layer_;
  std::vector<uint32_t> sent_;  // the panel's pixels as last sent to the display
  std::vector<PanelRow> rows_;
  std::vector<PanelBox> boxes_;
  std::string definition_;
  int32_t scroll_ = 0;   // how far the content is scrolled up, in the panel's pixels
  int32_t logRoom_ = 0;  // the most room the decision log's lines have taken, in pixels
  std::optional<ValueAddress> selected_;
  std::optional<ValueAddress> dragging_;  // the number a drag turns
  // The value a gesture turns, and where its row's top stands on the panel, until it ends.
  std::optional<std::pair<ValueAddress, int32_t>> held_;
  int32_t dragX_ = 0;  // where the drag's last step was taken
  TurnValue turn_;
};
