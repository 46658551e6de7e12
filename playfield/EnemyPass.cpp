#include "playfield/EnemyPass.h"

#include "base/Checked.h"

namespace {

// The enemy's box: one pixel wider and six taller than a cell.
constexpr int32_t kBoxWidth = 33;
constexpr int32_t kBoxHeight = 38;
constexpr int64_t kPlayfield = 320;

}  // namespace

Pose EnemyPass(clsEnemy& enemy) {
  enemy.FrameInc();

  Pose pose;
  int32_t X = 0;
  int32_t Y = 0;
  enemy.GetCoords(X, Y);
  pose.CoordX = X;
  pose.CoordY = Y;
  pose.X = Sub32(X, 32);
  pose.Y = Sub32(Y, 32);

  // Worked out before the playfield is touched, so a fault leaves the last frame standing.
  pose.Frame = enemy.GetFrame();
  pose.Column = Mul16(pose.Frame, kBoxWidth);
  return pose;
}

bool OutOfSight(const Pose& pose) {
  return int64_t{pose.X} + kBoxWidth <= 0 || pose.X >= kPlayfield ||
         int64_t{pose.Y} + kBoxHeight <= 0 || pose.Y >= kPlayfield;
}
