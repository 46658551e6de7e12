#include "enemy/clsEnemy.h"

#include "base/Checked.h"
#include "playfield/Geometry.h"
#include "playfield/Module1.h"

void clsEnemy::FrameInc() {
  // Step.
  Offset.X = Add32(Offset.X, Direction.X);
  Offset.Y = Add32(Offset.Y, Direction.Y);

  // The cell below the one the enemy stood in when the pass began.
  const int32_t below = Add32(Mul32(kColumns, Cell.Y), Cell.X);

  // Falling: a fall starts only from the top of a cell, and ends on the bottom row of a cell
  // that stands on a block.
  FallingCheck fall;
  fall.Below = below;
  fall.BelowValue = Map(below);
  if (fall.BelowValue == 0 && Offset.Y == 0) {
    Direction.Y = 1;
    fall.Decision = FallingCheck::Outcome::StartsToFall;
  } else {
    fall.TwoBelowValue = Map(Add32(below, kColumns));
    if (*fall.TwoBelowValue != 0 && Offset.Y == kCellSize) {
      Direction.Y = 0;
      fall.Decision = FallingCheck::Outcome::Lands;
    }
  }
  Tell(&EnemyObserver::Fell, fall);

  // Crossings: 0 and 32 are still inside the cell, so a cell has 33 positions per axis.
  if (Offset.X > kCellSize) {
    Offset.X = 0;
    Cell.X = Add32(Cell.X, 1);
    Tell(&EnemyObserver::EntersCell, Cell);
    RunScript();
  }
  if (Offset.X < 0) {
    Offset.X = kCellSize;
    Cell.X = Sub32(Cell.X, 1);
    Tell(&EnemyObserver::EntersCell, Cell);
    RunScript();
  }
  if (Offset.Y > kCellSize) {
    Offset.Y = 0;
    Cell.Y = Add32(Cell.Y, 1);
    Tell(&EnemyObserver::EntersCell, Cell);
    RunScript();
  }
}

void clsEnemy::GetCoords(int32_t& X, int32_t& Y) const {
  X = Add32(Mul32(kCellSize, Cell.X), Offset.X);
  Y = Add32(Mul32(kCellSize, Cell.Y), Offset.Y);
}

int16_t clsEnemy::GetFrame() {
  FrameTick = Add16(FrameTick, 1);
  if (FrameTick < FrameDelay) return CurrentFrame;

  CurrentFrame = Add16(CurrentFrame, 1);
  if (CurrentFrame >= Sub16(FrameCount, 1)) CurrentFrame = 0;
  FrameTick = 0;
  return CurrentFrame;
}
