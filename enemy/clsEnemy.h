#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Checked.h"
#include "enemy/Coord.h"
#include "enemy/EnemyObserver.h"
#include "enemy/Geometry.h"
#include "enemy/ScriptEntry.h"
#include "enemy/TileMap.h"

class XmlDocument;

// clsEnemy: the game's one enemy ("cls" marks a class among the game's names).
// Where it is, where it is heading, its animation counters, the start values of its definition
// file and its block-event script. Plain state plus the operations that move it; the window
// only reads it to draw.
class clsEnemy {
 public:
  Coord Direction;           // the step added to Offset on every pass: X -1, 0 or 1; Y 0 or 1
  Coord Offset;              // pixel offset inside the cell, each component in 0..32 between passes
  Coord Cell;                // column and row, counted from 1; not limited to the playfield
  Coord StartCell;           // from the definition file
  Coord StartDirection;      // from the definition file
  int16_t FrameCount = 0;    // frames in the definition file; the cycle uses FrameCount - 1
  int16_t FrameDelay = 0;    // passes per animation frame
  int16_t CurrentFrame = 0;  // the frame being shown
  int16_t FrameTick = 0;     // GetFrame calls since the frame last changed
  bool Gravity = false;      // read from the file but never consulted: every enemy falls
  std::vector<ScriptEntry> Script;  // indices 0..N once it exists; entry 0 is never used

  // Reads the definition file at s_File and puts the enemy on its start cell.
  void LoadEnemy(std::string s_File);

  // The same reading from a document already parsed; s_File names the file in messages.
  void LoadEnemy(const XmlDocument& document, const std::string& s_File);

  // Moves the enemy one step, starts or stops its fall, and runs the script at each crossing,
  // over Map, the tile map of the run it belongs to.
  [[gnu::always_inline]] void FrameInc(const TileMap& Map);

  // Advances the animation by one tick and returns the frame to draw.
  [[gnu::always_inline]] int16_t GetFrame();

  // The enemy's pixel position, counting cells from 1: 32 more on each axis than the
  // playfield pixel of its box's top-left corner.
  [[gnu::always_inline]] void GetCoords(int32_t& X, int32_t& Y) const;

  // Script command "setDirection": "Reverse" as the first parameter turns the walk around.
  void FuncSetDirection(const std::optional<ParamList>& a_Params);

  // Script command "EndIf": closes a command block and does nothing else.
  void FuncEndIf(const std::optional<ParamList>& a_Params);

  // Who hears what the enemy looks at and decides from now on; nullptr for nobody. The
  // observer is not owned and must outlive its watch.
  void ObservedBy(EnemyObserver* observer) { observer_ = observer; }

 private:
  // Runs the block-event script once, after a cell crossing, over the run's tile map.
  void RunScript(const TileMap& Map);

  // Tells the observer, if there is one, what a step just looked at or decided.
  template <typename Report, typename... Facts>
  void Tell(Report report, const Facts&... facts) const {
    if (observer_) (observer_->*report)(*this, facts...);
  }

  EnemyObserver* observer_ = nullptr;
};

// The three steps every pass takes are defined here, inline, so that a pass is compiled into
// the loop that runs it with its numbers in registers: a headless run costs little more than
// this arithmetic.

// FrameInc: the enemy's motion in one pass, the step, the fall and the crossings.
inline void clsEnemy::FrameInc(const TileMap& Map) {
  // Step.
  Offset.X = Add32(Offset.X, Direction.X);
  Offset.Y = Add32(Offset.Y, Direction.Y);

  // The cell below the one the enemy stood in when the pass began.
  const int32_t below = Add32(Mul32(kColumns, Cell.Y), Cell.X);

  // Falling: a fall starts only from the top of a cell, and ends on the bottom row of a cell
  // that stands on a block.
  FallingCheck fall;
  fall.Below = below;
  fall.BelowValue = Map.LookedAt(below, TileMap::Looker::FallingRule, Cell);
  if (fall.BelowValue == 0 && Offset.Y == 0) {
    Direction.Y = 1;
    fall.Decision = FallingCheck::Outcome::StartsToFall;
  } else {
    fall.TwoBelowValue = Map.LookedAt(Add32(below, kColumns), TileMap::Looker::FallingRule, Cell);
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
    RunScript(Map);
  }
  if (Offset.X < 0) {
    Offset.X = kCellSize;
    Cell.X = Sub32(Cell.X, 1);
    Tell(&EnemyObserver::EntersCell, Cell);
    RunScript(Map);
  }
  if (Offset.Y > kCellSize) {
    Offset.Y = 0;
    Cell.Y = Add32(Cell.Y, 1);
    Tell(&EnemyObserver::EntersCell, Cell);
    RunScript(Map);
  }
}

// GetCoords: where the enemy is, in pixels counted from cell 1.
inline void clsEnemy::GetCoords(int32_t& X, int32_t& Y) const {
  X = Add32(Mul32(kCellSize, Cell.X), Offset.X);
  Y = Add32(Mul32(kCellSize, Cell.Y), Offset.Y);
}

// GetFrame: the animation's tick of one pass, and the frame it shows.
inline int16_t clsEnemy::GetFrame() {
  FrameTick = Add16(FrameTick, 1);
  if (FrameTick < FrameDelay) return CurrentFrame;

  CurrentFrame = Add16(CurrentFrame, 1);
  if (CurrentFrame >= Sub16(FrameCount, 1)) CurrentFrame = 0;
  FrameTick = 0;
  return CurrentFrame;
}
