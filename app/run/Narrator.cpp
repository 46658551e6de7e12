#include "app/run/Narrator.h"

#include <variant>

#include "base/Quote.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"

namespace {

// A map index with the cell it names: index 10 * (r - 1) + c is column c, row r.
std::string CellWords(int32_t index) {
  if (index <= 0) return "cell " + std::to_string(index) + " (no cell of the playfield)";
  const Coord cell = CellOf(index);
  return "cell " + std::to_string(index) + " (column " + std::to_string(cell.X) + ", row " +
         std::to_string(cell.Y) + ")";
}

std::string ParameterText(const ScriptEntry& entry, int32_t index) {
  if (!entry.Params || index > entry.Params->Count()) return "";
  const ParamValue& value = (*entry.Params)[index];
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
  return "";
}

}  // namespace

std::string Walking(int32_t directionX) {
  if (directionX > 0) return "walking right";
  if (directionX < 0) return "walking left";
  return "standing still";
}

void Narrator::Fell(const clsEnemy& enemy, const FallingCheck& fall) {
  // Each pass a landed enemy's rule finds the block again; only a change is news.
  if (enemy.Direction.Y == fallingStep_) return;
  fallingStep_ = enemy.Direction.Y;
  if (fall.Decision == FallingCheck::Outcome::StartsToFall) {
    Said(Event::Fall, "starts to fall (cell " + std::to_string(fall.Below) + " below is empty)");
  } else if (fall.Decision == FallingCheck::Outcome::Lands) {
    Said(Event::Fall, "lands (cell " + std::to_string(fall.Below + kColumns) + " two below holds " +
                          std::to_string(fall.TwoBelowValue.value_or(0)) + ")");
  }
}

std::string EntersWords(const Coord& cell) {
  return "enters column " + std::to_string(cell.X) + ", row " + std::to_string(cell.Y);
}

void Narrator::EntersCell(const clsEnemy&, const Coord& cell) {
  Said(Event::Cell, EntersWords(cell));
}

void Narrator::IfDecided(const clsEnemy&, const ScriptCheck& check) {
  std::string text = "if " + std::to_string(check.Entry) + " looks ";
  text += check.LooksAhead ? "at the cell ahead, " : "again at ";
  text += CellWords(check.CellIndex);
  bool matched = false;
  if (check.Compares) {
    matched = check.Found != check.Value;
    text += ": holds " + std::to_string(check.Found) + ", NotEqual " + std::to_string(check.Value) +
            ": " + (matched ? "true" : "false");
  } else {
    text += ": its Operand is not \"NotEqual\", so it reads nothing: false";
  }
  if (check.Condition && !matched) text += ", but an earlier if of this run matched: true";
  Said(Event::Check, text);
}

void Narrator::Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) {
  const std::string where = " (entry " + std::to_string(entry) + ")";
  if (command.Params && command.Params->Count() >= 1) {
    const std::string value = ParameterText(command, 1);
    const std::string effect = value == "Reverse"
                                   ? "now " + Walking(enemy.Direction.X)
                                   : "does nothing, still " + Walking(enemy.Direction.X);
    Said(Event::Command, command.Name + " " + Quote(value) + where + ": " + effect);
  } else {
    Said(Event::Command, command.Name + where);
  }
}
