#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "enemy/StartCellRewrite.h"

// A value of plonket.xml turned by steps: a number stays within the range the rules read
// sensibly (one already beyond it goes to the bound when turned in); a word goes round the words
// the rules act on, and an unknown word goes to the first (or, turned back, the last).
struct TurnedValue {
  std::optional<std::string> Text;  // the new text, as it is to be written
  std::string WhyNot;               // when it does not turn
};
TurnedValue TurnValueText(const ValueInFile& value, const std::string& attribute, int32_t steps);

// The range a start value turns in, 1 to 10.
int32_t TurnedStartValue(int32_t value, int32_t steps);
