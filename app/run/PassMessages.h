#pragma once

#include <cstdint>
#include <string>

#include "enemy/Coord.h"

// What a run says of one of its passes, in the same words wherever the pass was run: in the
// window, headless, or ahead of time in a forecast.

// A fault of the rules in the given pass, with the enemy's cell when it happened:
// "pass K: <what> (enemy at column C, row R)".
std::string PassFaultMessage(int64_t pass, const std::string& what, const Coord& cell);

// The warning of the first pass that leaves the enemy out of sight:
// "pass K: the enemy walked out of sight at column C, row R".
std::string OutOfSightMessage(int64_t pass, const Coord& cell);

// Where the enemy is, as the rules count it and, when it differs, as it is drawn:
// "column 6, row 7" or "column 6, row 7 (drawn on row 8)".
std::string PlaceWords(const Coord& cell, const Coord& offset);
