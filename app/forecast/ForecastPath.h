#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "enemy/EnemyBox.h"

// What the window shows of the enemy's future: the path it will take over the passes ahead,
// where it will stop with a fault and where it will first walk out of sight.
struct ForecastPath {
  // A place on the path, at the middle of the enemy's box on the playfield.
  struct Waypoint {
    enum class Kind { Turns, StartsToFall, Lands, Passes };
    int64_t Pass = 0;  // the pass that puts the enemy there
    int32_t X = 0;
    int32_t Y = 0;
    Kind What = Kind::Passes;
  };

  // From the enemy's place now: each change of its step, in pass order, then where the
  // forecast ends (Kind::Passes). Between two waypoints the enemy goes in a straight line.
  std::deque<Waypoint> Path;
  // When the run never stops, the round it repeats for ever, once: from the pass it starts at
  // to the same place one period later, each change of step on the way.
  std::deque<Waypoint> Round;
  std::optional<Waypoint> Stop;        // where the run stops with a fault
  std::optional<Waypoint> OutOfSight;  // where the enemy first walks out of sight
  // The enemy's box at each pass ahead that is a multiple of the ghosts' spacing, in order.
  std::deque<EnemyBox> Ghosts;
  std::string Words;  // the status line's word on it: a fault ahead, or going out of sight
};
