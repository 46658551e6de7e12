#pragma once

#include <cstdint>

#include "base/Checked.h"
#include "base/Fault.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"

// Where a pass puts the enemy, worked out before the playfield is touched.
struct Pose {
  int32_t CoordX = 0;  // as GetCoords gave them, counting cells from 1
  int32_t CoordY = 0;
  int32_t X = 0;  // the top-left corner of the enemy's box on the playfield
  int32_t Y = 0;
  int16_t Frame = 0;   // as GetFrame returned it
  int16_t Column = 0;  // where that frame's box begins on the sprite sheet
};

// The two halves of a pass, which never read each other's state: the motion (the step and the
// position, the pose without its frame) and the animation (the frame and its column). A
// forecast that follows one of them alone runs exactly what a pass runs of it. They are inline
// so that a pass keeps the pose in registers: a headless run is little more than these.
[[gnu::always_inline]] inline Pose MotionPass(clsEnemy& enemy, const TileMap& map) {
  enemy.FrameInc(map);

  Pose pose;
  int32_t X = 0;
  int32_t Y = 0;
  enemy.GetCoords(X, Y);
  pose.CoordX = X;
  pose.CoordY = Y;
  pose.X = Sub32(X, kCoordsShift);
  pose.Y = Sub32(Y, kCoordsShift);
  return pose;
}

[[gnu::always_inline]] inline void AnimationPass(clsEnemy& enemy, Pose& pose) {
  try {
    pose.Frame = enemy.GetFrame();
    pose.Column = Mul16(pose.Frame, kBoxWidth);
  } catch (const Fault& fault) {
    // Its words as they were, with the fact that the animation's numbers caused it.
    FaultInRules rules;
    rules.Animation = true;
    throw Fault(fault.what(), rules);
  }
}

// The rules of one pass of the frame loop, without its event pump and drawing: the enemy's
// step, its position and its frame, over the map of the run or forecast that owns the enemy.
// The window's pass and a forecast both run exactly this.
[[gnu::always_inline]] inline Pose EnemyPass(clsEnemy& enemy, const TileMap& map) {
  Pose pose = MotionPass(enemy, map);
  // Worked out before the playfield is touched, so a fault leaves the last frame standing.
  AnimationPass(enemy, pose);
  return pose;
}

// Whether the enemy's box lies wholly outside the playfield, where nothing of it is drawn.
inline bool OutOfSight(const Pose& pose) {
  return int64_t{pose.X} + kBoxWidth <= 0 || pose.X >= kPlayfieldSide ||
         int64_t{pose.Y} + kBoxHeight <= 0 || pose.Y >= kPlayfieldSide;
}
