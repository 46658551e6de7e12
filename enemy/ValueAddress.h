#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One value of plonket.xml that the designer can change in the window: the attribute named
// Attribute of the file's start tag numbered Element, counted from 0 in document order (the
// root element is 0, comments and processing instructions are not counted). The panel shows
// values by this address and the editor changes and saves them by it.
struct ValueAddress {
  int32_t Element = 0;
  std::string Attribute;
  friend bool operator==(const ValueAddress&, const ValueAddress&) = default;
};

// Turns a value by steps: +1 or -1 for a notch of the mouse wheel, a step of a drag, or Up and
// Down on the selected value. A number goes up or down by steps; a choice (Direction, Gravity,
// Operand, Item, XValue's Reverse) goes to the next or the previous of its choices.
using TurnValue = std::function<void(const ValueAddress& value, int32_t steps)>;
