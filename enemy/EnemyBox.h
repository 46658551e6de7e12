#pragma once

#include <cstdint>

#include "enemy/Geometry.h"
#include "enemy/clsEnemy.h"

// The enemy's box on the playfield, where one frame of its sprite sheet is drawn: the top-left
// corner of the kBoxWidth x kBoxHeight pixels, the column of the sheet the frame begins at, and
// the pass that put it there (0: the start, before the first pass). What the overlay shows
// and the mouse grabs is this one box, at the place a pass draws the enemy.
struct EnemyBox {
  int64_t Pass = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int16_t Column = 0;

  // Whether the playfield pixel (x, y) lies in the box.
  constexpr bool Holds(int64_t x, int64_t y) const {
    return x >= X && x < int64_t{X} + kBoxWidth && y >= Y && y < int64_t{Y} + kBoxHeight;
  }

  bool operator==(const EnemyBox&) const = default;
};

// The box of the enemy as it stands between passes: on its start before the first pass, where
// the start is drawn and grabbed. Worked out as a pass works out its pose (GetCoords less the
// shift of its count from 1, the frame's column on the sheet), in 64 bits so that a start far
// off the playfield gives the same box as a pass would.
inline EnemyBox BoxOf(const clsEnemy& enemy, int64_t pass = 0) {
  const auto at = [](int32_t cell, int32_t offset) {
    return static_cast<int32_t>(int64_t{kCellSize} * cell + offset - kCoordsShift);
  };
  return EnemyBox{pass, at(enemy.Cell.X, enemy.Offset.X), at(enemy.Cell.Y, enemy.Offset.Y),
                  static_cast<int16_t>(int32_t{enemy.CurrentFrame} * kBoxWidth)};
}
