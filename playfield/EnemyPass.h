#pragma once

#include <cstdint>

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

// The rules of one pass of the frame loop, without its event pump and drawing: the enemy's
// step, its position and its frame. The window's pass and a forecast both run exactly this.
Pose EnemyPass(clsEnemy& enemy);

// The two halves of EnemyPass, which never read each other's state: the motion (the step and
// the position, the pose without its frame) and the animation (the frame and its column).
// A forecast that follows one of them alone runs exactly what a pass runs of it.
Pose MotionPass(clsEnemy& enemy);
void AnimationPass(clsEnemy& enemy, Pose& pose);

// Whether the enemy's box lies wholly outside the playfield, where nothing of it is drawn.
bool OutOfSight(const Pose& pose);
