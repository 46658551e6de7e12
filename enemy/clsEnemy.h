#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "enemy/Coord.h"
#include "enemy/EnemyObserver.h"
#include "enemy/ScriptEntry.h"

class XmlDocument;

// The one enemy: where it is, where it is heading, its animation counters, the start values of
// its definition file and its block-event script. Plain state plus the operations that move it;
// the window only reads it to draw.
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

  // Moves the enemy one step, starts or stops its fall, and runs the script at each crossing.
  void FrameInc();

  // Advances the animation by one tick and returns the frame to draw.
  int16_t GetFrame();

  // The enemy's pixel position, counting cells from 1: 32 more on each axis than the
  // playfield pixel of its box's top-left corner.
  void GetCoords(int32_t& X, int32_t& Y) const;

  // Script command "setDirection": "Reverse" as the first parameter turns the walk around.
  void FuncSetDirection(const std::optional<ParamList>& a_Params);

  // Script command "EndIf": closes a command block and does nothing else.
  void FuncEndIf(const std::optional<ParamList>& a_Params);

  // Who hears what the enemy looks at and decides from now on; nullptr for nobody. The
  // observer is not owned and must outlive its watch.
  void ObservedBy(EnemyObserver* observer) { observer_ = observer; }

 private:
  // Runs the block-event script once, after a cell crossing.
  void RunScript();

  // Tells the observer, if there is one, what a step just looked at or decided.
  template <typename Report, typename... Facts>
  void Tell(Report report, const Facts&... facts) const {
    if (observer_) (observer_->*report)(*this, facts...);
  }

  EnemyObserver* observer_ = nullptr;
};
