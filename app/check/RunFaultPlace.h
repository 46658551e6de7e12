#pragma once

#include <cstdint>
#include <optional>

#include "base/Fault.h"
#include "playfield/Level.h"

// The place in a level's files that a fault of its run comes from, for CI and editors to point
// at, the first of these that holds; nothing when the rules said nothing of where:
// - a fault of the script: the if whose check or commands failed;
// - the animation's counters out of their range: its animation section;
// - a fault at the first pass: the start cell's properties (the enemy's start stops it);
// - the falling rule looking outside the map: the number in map.txt of the cell just above the
//   one it looked at (the empty cell fallen through, or its column's last row), else map.txt.
std::optional<FaultPlace> RunFaultPlace(const Level& level, int64_t pass,
                                        const FaultInRules& rules);
