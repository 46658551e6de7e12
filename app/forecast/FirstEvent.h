#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/forecast/ExactForecast.h"
#include "app/run/BreakEvents.h"
#include "playfield/Level.h"

// The first of some events in a run of a level, found by running its passes with the real
// rules, on a copy of the enemy.
struct FirstEventAnswer {
  bool Found = false;
  // Found: "pass N: <the decision log's words for it>". Not found: "never: <why>", which the
  // run's whole future shows; or, with a bound short of that, "not by pass N".
  std::string Line;
};

// Runs the level from its start until one of the events, up to pass `bound` when there is one.
// The whole future (ExactForecast) says where to stop: the run either faults at a pass or
// repeats a round from pass K every P passes, and what has not happened by pass K + P never
// does.
FirstEventAnswer FirstEvent(const Level& level, const std::vector<BreakEvent>& events,
                            std::optional<int64_t> bound);

// Why none of the events comes in the whole future: "never: the run stops first, at pass K:
// <the fault>" or "never: from pass K the enemy repeats every P passes without <the events>".
std::string NeverLine(const ExactForecast& future, const std::vector<BreakEvent>& events);

// What the designer hears of a breakpoint on entering cell whose whole future, from the enemy
// as it stands after pass now, never fires: the never line, and when the enemy is drawn in that
// cell while the rules count it in the row above, the breakpoint that stops it there, set as
// the designer set this one (F9, or --break); nothing when it fires at some pass.
enum class BreakpointSetBy { Key, CommandLine };
std::optional<std::string> NeverEntered(const ExactForecast& future, const Coord& cell, int64_t now,
                                        BreakpointSetBy by);
