#include "app/forecast/AnimationFuture.h"

#include <unordered_map>

#include "base/Fault.h"
#include "playfield/EnemyPass.h"

namespace {

// The calls that only count FrameTick up: FrameTick + 1 stays below FrameDelay, so the call
// returns the frame the last call returned (whose column it worked out) and can fault nowhere.
int64_t WaitingCalls(const clsEnemy& enemy) {
  const int32_t waits = int32_t{enemy.FrameDelay} - 1 - enemy.FrameTick;
  return waits > 0 ? waits : 0;
}

}  // namespace

AnimationFuture FutureOfAnimation(const clsEnemy& source) {
  clsEnemy enemy;  // only the counters and their limits: the copy needs no script
  enemy.FrameCount = source.FrameCount;
  enemy.FrameDelay = source.FrameDelay;
  enemy.CurrentFrame = source.CurrentFrame;
  enemy.FrameTick = source.FrameTick;

  // After a call that changes the frame, FrameTick is 0 and the frame alone decides the rest:
  // the call after which each frame began, by frame (0: not yet).
  std::unordered_map<int16_t, int64_t> began;
  AnimationFuture future;
  int64_t call = 0;
  for (;;) {
    Pose pose;
    try {
      AnimationPass(enemy, pose);
    } catch (const Fault& fault) {
      future.FaultCall = call + 1;
      future.Fault = fault.what();
      return future;
    }
    ++call;
    if (enemy.FrameTick == 0) {
      int64_t& last = began[enemy.CurrentFrame];
      if (last > 0) {
        future.From = call;
        future.Period = call - last;
        return future;
      }
      last = call;
    }
    const int64_t waits = WaitingCalls(enemy);
    enemy.FrameTick = static_cast<int16_t>(enemy.FrameTick + waits);
    call += waits;
  }
}
