#pragma once

#include <cstdint>
#include <string>

#include "enemy/EnemyObserver.h"

// Puts what the enemy looks at and decides into the designer's words, one sentence for each
// event: a cell entered, a fall begun or ended, an "if" of the script with what it found, a
// command with its effect. Whoever derives from it says where the sentences go.
class Narrator : public EnemyObserver {
 public:
  enum class Event { Cell, Fall, Check, Command };

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override;
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override;
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override;
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override;

 protected:
  // One sentence about an event, in the order the rules make them.
  virtual void Said(Event event, const std::string& sentence) = 0;

  // The run starts again: the enemy stands as it starts.
  void ForgetTheFall() { fallingStep_ = 0; }

 private:
  int32_t fallingStep_ = 0;  // the enemy's downward step as last told
};

// The decision log's words for the enemy entering cell: "enters column 3, row 5".
std::string EntersWords(const Coord& cell);

// A walking direction in the words of the screen, whatever the file's old names for it.
std::string Walking(int32_t directionX);
