#pragma once

#include <cstdint>

#include "enemy/clsEnemy.h"

// What of the enemy a pass changes, and only that: its definition and script stay as the
// start-up read them. Put back on the enemy of the same start-up, it stands as it stood then.
struct EnemyMoment {
  Coord Direction;
  Coord Offset;
  Coord Cell;
  int16_t CurrentFrame = 0;
  int16_t FrameTick = 0;

  static EnemyMoment Of(const clsEnemy& enemy) {
    return {enemy.Direction, enemy.Offset, enemy.Cell, enemy.CurrentFrame, enemy.FrameTick};
  }

  void PutOn(clsEnemy& enemy) const {
    enemy.Direction = Direction;
    enemy.Offset = Offset;
    enemy.Cell = Cell;
    enemy.CurrentFrame = CurrentFrame;
    enemy.FrameTick = FrameTick;
  }
};
