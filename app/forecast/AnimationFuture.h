#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "enemy/clsEnemy.h"

// The future of the enemy's animation alone. Its counters (CurrentFrame, FrameTick) move on
// their own, one GetFrame a pass, and never touch the motion, so they have a future of their
// own: a fault at a call that can be named (the frame's column overflowing 16 bits from frame
// 993 on, with 995 frames or more), or a round of calls that repeats for ever.
struct AnimationFuture {
  // The animation half of a pass (AnimationPass) that faults, counted from 1 for the next
  // pass, and the fault's own words.
  std::optional<int64_t> FaultCall;
  std::string Fault;
  // Otherwise the counters after call From stand as they did after call From - Period.
  int64_t From = 0;
  int64_t Period = 0;
};

// Runs the animation of a copy of enemy on from its counters as they stand. Every pass that
// changes the frame is the real AnimationPass; the passes in between only count FrameTick up
// towards FrameDelay, and those are counted, not run. A few microseconds for any definition.
AnimationFuture FutureOfAnimation(const clsEnemy& enemy);
