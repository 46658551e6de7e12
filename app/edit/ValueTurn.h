#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "enemy/StartCellRewrite.h"

// A value of plonket.xml turned by steps, as the rules read it:
// - a number goes up or down by steps and stays within what the rules read sensibly: the
//   start's XValue and YValue 1 to 10 (the playfield's columns and rows), frames 2 to 5 (2
//   shows frame 0 alone, 5 reaches one frame past the sheet), delay 1 to 32767 (0 and less
//   read as 1), an if's Value -32768 to 32767 (what a cell of the map holds), setDirection's
//   YValue -1 to 1 (which the rules never read). A number already beyond a bound is not
//   turned further out, and turned in it goes to the bound;
// - a choice goes to the next (steps > 0) or the previous of its words, round: Direction
//   Left, Right, None (stands still, or keeps an earlier direction); Gravity True, False; an
//   if's Item nextBlock, None and Operand NotEqual, None (the rules act on nothing else);
//   setDirection's XValue Reverse, 0. A word that is none of them goes to the first word, or
//   to the last when turned back.
struct TurnedValue {
  std::optional<std::string> Text;  // the new text, as it is to be written
  std::string WhyNot;               // when it does not turn
};
TurnedValue TurnValueText(const ValueInFile& value, const std::string& attribute, int32_t steps);

// The range a start value turns in, 1 to 10.
int32_t TurnedStartValue(int32_t value, int32_t steps);
