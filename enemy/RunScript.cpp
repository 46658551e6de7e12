#include <array>
#include <string>
#include <string_view>

#include "base/Ascii.h"
#include "base/Checked.h"
#include "base/Fault.h"
#include "base/Quote.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"

namespace {

using Handler = void (clsEnemy::*)(const std::optional<ParamList>&);

// The script commands: a command's name, lower-cased, and the enemy's handler for it.
struct Command {
  std::string_view Key;
  Handler Run;
};

const std::array<Command, 2> kDispatchTable{{
    {"setdirection", &clsEnemy::FuncSetDirection},
    {"endif", &clsEnemy::FuncEndIf},
}};

// Parameter index of an entry's list; an entry without a list has no parameter at all.
const ParamValue& Param(const std::optional<ParamList>& params, int32_t index) {
  if (!params)
    throw Fault("there is no parameter " + std::to_string(index) + ": the entry has none");
  return (*params)[index];
}

bool IsText(const ParamValue& value, std::string_view text) {
  const auto* held = std::get_if<std::string>(&value);
  return held != nullptr && *held == text;
}

int32_t Number(const ParamValue& value) {
  if (const auto* held = std::get_if<int32_t>(&value)) return *held;
  throw Fault("its Value is not a number");
}

const Command& FindCommand(const std::string& name) {
  const std::string key = AsciiLowerCase(name);
  for (const Command& command : kDispatchTable) {
    if (command.Key == key) return command;
  }
  throw Fault("no such command: the commands are \"setDirection\" and \"EndIf\"");
}

}  // namespace

// RunScript: the block-event script, run once at each cell crossing.
void clsEnemy::RunScript(const TileMap& Map) {
  int16_t cellIndex = 0;
  bool condition = false;
  if (Script.empty()) return;  // a definition without a script: nothing to run

  const auto last = static_cast<int32_t>(Script.size()) - 1;
  int32_t position = 1;
  auto entry = [&]() -> const ScriptEntry& {
    if (position > last) throw Fault("the command block has no \"EndIf\"");
    return Script[static_cast<size_t>(position)];
  };
  try {
    for (; position <= last; ++position) {
      if (entry().Name != "if") continue;

      // The check looks at the cell ahead in the walking direction, or at the enemy's own
      // cell when it stands still.
      ScriptCheck check;
      check.Entry = position;
      if (IsText(Param(entry().Params, 1), "nextBlock")) {
        cellIndex = Narrow16(Add32(Add32(Mul32(Sub32(Cell.Y, 1), kColumns), Cell.X), Direction.X));
        check.LooksAhead = true;
      }
      check.CellIndex = cellIndex;
      if (IsText(Param(entry().Params, 2), "NotEqual")) {
        check.Compares = true;
        check.Found = Map.LookedAt(cellIndex, TileMap::Looker::Script, Cell);
        check.Value = Number(Param(entry().Params, 3));
        if (check.Found != check.Value) condition = true;
      }
      check.Condition = condition;
      Tell(&EnemyObserver::IfDecided, check);
      if (!condition) continue;

      // The command block: every entry up to and including the first "EndIf" is dispatched.
      while (AsciiLowerCase(entry().Name) != "endif") {
        ++position;
        const Command& command = FindCommand(entry().Name);
        (this->*command.Run)(entry().Params);
        Tell(&EnemyObserver::Commanded, position, entry());
      }
    }
  } catch (const Fault& fault) {
    const std::string name = position <= last ? " " + Quote(Script[position].Name) : "";
    FaultInRules rules = fault.InRules() ? *fault.InRules() : FaultInRules{};
    rules.Entry = position;
    throw Fault("script entry " + std::to_string(position) + name + ": " + fault.what(), rules);
  }
}

void clsEnemy::FuncSetDirection(const std::optional<ParamList>& a_Params) {
  if (IsText(Param(a_Params, 1), "Reverse")) Direction.X = Sub32(0, Direction.X);
}

void clsEnemy::FuncEndIf(const std::optional<ParamList>&) {}
