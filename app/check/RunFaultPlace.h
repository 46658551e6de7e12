#pragma once

#include <cstdint>
#include <optional>

#include "base/Fault.h"
#include "playfield/Level.h"

// The place in a level's files that a fault of its run comes from, for CI and editors to point
// at: for a fault of the script, the if whose check or commands failed; for the animation's
// counters running out of their range, its animation section; for a fault at the
// first pass, the start cell's properties (the enemy's start stops it); for the falling rule
// looking outside the map, the number in map.txt of the cell just above the one it looked at
// (the empty cell the enemy fell through, or the last row of its column), else map.txt itself.
// Nothing when the rules said nothing of where.
std::optional<FaultPlace> RunFaultPlace(const Level& level, int64_t pass,
                                        const FaultInRules& rules);
