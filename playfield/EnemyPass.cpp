/*
 * Moves the enemy one step and returns its box and sheet column as a plain value, which a caller
 * can draw later or not at all.
 */
#include "playfield/EnemyPass.h"

#include "base/Checked.h"
#include "playfield/Geometry.h"

Pose EnemyPass(clsEnemy& enemy) {
  Pose pose = MotionPass(enemy);
  // Worked out before the playfield is touched, so a fault leaves the last frame standing.
  AnimationPass(enemy, pose);
  return pose;
}

Pose MotionPass(clsEnemy& enemy) {
  enemy.FrameInc();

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

void AnimationPass(clsEnemy& enemy, Pose& pose) {
  pose.Frame = enemy.GetFrame();
  pose.Column = Mul16(pose.Frame, kBoxWidth);
}

bool OutOfSight(const Pose& pose) {
  // Adds in 64 bits, so a position near the 32-bit limit cannot overflow.
  return int64_t{pose.X} + kBoxWidth <= 0 || pose.X >= kPlayfieldSide ||
         int64_t{pose.Y} + kBoxHeight <= 0 || pose.Y >= kPlayfieldSide;
}
