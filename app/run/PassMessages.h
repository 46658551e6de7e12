#pragma once

#include <cstdint>
#include <string>

#include "base/Warning.h"
#include "enemy/Coord.h"

// What a run says of one of its passes, in the same words wherever the pass was run: in the
// window, headless, or ahead of time in a forecast.

// A fault of the rules in the given pass, with the enemy's cell when it happened:
// "pass K: <what> (enemy at column C, row R)".
std::string PassFaultMessage(int64_t pass, const std::string& what, const Coord& cell);

// The words of the enemy going out of sight, in one place for every part of the program that
// tells of it (the status line, the panel, the breakpoints, the forecasts, the language
// server, standard error):

// The warning of the first pass that leaves the enemy out of sight:
// "pass K: the enemy walked out of sight at column C, row R".
std::string OutOfSightMessage(int64_t pass, const Coord& cell);

// The same as a warning of the run itself, which belongs to no file.
Warning OutOfSightWarning(int64_t pass, const Coord& cell);

// A forecast's word for it, ahead of the pass shown: "out of sight at pass K".
std::string OutOfSightAheadWords(int64_t pass);

// Where the enemy is, as the rules count it and, when it differs, as it is drawn:
// "column 6, row 7" or "column 6, row 7 (drawn on row 8)".
std::string PlaceWords(const Coord& cell, const Coord& offset);
