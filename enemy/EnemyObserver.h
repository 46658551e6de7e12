#pragma once

#include <cstdint>
#include <optional>

#include "enemy/Coord.h"
#include "enemy/ScriptEntry.h"

class clsEnemy;

// What the falling rule looked at in one step and what it decided.
struct FallingCheck {
  enum class Outcome { Unchanged, StartsToFall, Lands };

  int32_t Below = 0;                     // the map index of the cell below the enemy's cell
  int16_t BelowValue = 0;                // what that cell holds
  std::optional<int16_t> TwoBelowValue;  // the cell two below, when the rule looked at it
  Outcome Decision = Outcome::Unchanged;
};

// What one "if" of the script looked at and concluded.
struct ScriptCheck {
  int32_t Entry = 0;        // its position in the script, counted from 1
  bool LooksAhead = false;  // its Item is "nextBlock": it chose the cell ahead afresh
  int16_t CellIndex = 0;    // the map index it looked at (chosen now or by an earlier if)
  bool Compares = false;    // its Operand is "NotEqual": it read the cell
  int16_t Found = 0;        // what the cell holds, when it was read
  int32_t Value = 0;        // the if's own Value, when it was read
  bool Condition = false;   // whether the commands after it run
};

// Hears, step by step, what the enemy looks at and decides while it moves. Every call comes
// at the step it reports, so a listener sees the rules in their order. The default does nothing.
class EnemyObserver {
 public:
  virtual ~EnemyObserver() = default;

  // The falling rule of a step has run.
  virtual void Fell(const clsEnemy&, const FallingCheck&) {}

  // The enemy has just entered a new cell (the script runs next).
  virtual void EntersCell(const clsEnemy&, const Coord&) {}

  // An "if" of the script has decided whether the commands after it run.
  virtual void IfDecided(const clsEnemy&, const ScriptCheck&) {}

  // The script entry at the given position has been dispatched as a command and has run; the
  // enemy shows its effect.
  virtual void Commanded(const clsEnemy&, int32_t, const ScriptEntry&) {}
};
