#include "app/forecast/FutureWarnings.h"

#include <algorithm>
#include <string>

#include "base/Ascii.h"

namespace {

std::string CellWords(const Coord& cell) {
  return "column " + std::to_string(cell.X) + ", row " + std::to_string(cell.Y);
}

// The warning at the number of cell in the map's file.
Warning AtCell(const Level& level, const Coord& cell, std::string message) {
  const MapPlace place = level.CellPlaces[static_cast<size_t>(MapIndex(cell.X, cell.Y))];
  return Warning{level.MapLabel, place.Line, place.Column, std::move(message)};
}

// The warning at the start tag script entry was read from.
Warning AtEntry(const Level& level, size_t entry, std::string message) {
  const int32_t tag = level.Enemy.Script[entry].Tag;
  if (tag < 0) return Warning{level.EnemyLabel, 0, 0, std::move(message)};
  const XmlStartTag& start = level.EnemyTags[static_cast<size_t>(tag)];
  return Warning{level.EnemyLabel, start.Line, start.Column, std::move(message)};
}

bool Before(const Warning& a, const Warning& b) {
  return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
}

bool Reverses(const ScriptEntry& entry) {
  if (AsciiLowerCase(entry.Name) != "setdirection" || !entry.Params) return false;
  if (entry.Params->Count() < 1) return false;
  const auto* x = std::get_if<std::string>(&(*entry.Params)[1]);
  return x && *x == "Reverse";
}

// The entries of the if at entry, up to the end that closes it: its commands.
bool HasCommands(const std::vector<ScriptEntry>& script, size_t entry) {
  return entry + 1 < script.size() && AsciiLowerCase(script[entry + 1].Name) != "endif";
}

// Why an enemy whose script holds a "Reverse" never turns.
std::string WhyNoTurn(const ExactForecast::Facts& facts, const std::vector<ScriptEntry>& script) {
  bool reversed = false;
  for (size_t e = 0; e < script.size() && e < facts.Commanded.size(); ++e) {
    reversed = reversed || (facts.Commanded[e] && Reverses(script[e]));
  }
  if (!reversed) return "no \"Reverse\" of its script ever runs: no if before one ever matches";
  return "its turns undo each other: every crossing turns it an even number of times";
}

}  // namespace

std::vector<Warning> FutureWarnings(const ExactForecast& future, const Level& level) {
  const ExactForecast::Facts& facts = future.Noted();
  std::vector<Warning> onMap;
  for (const ExactForecast::CellPasses& block : facts.DrawnInBlocks) {
    const std::string counted = "row " + std::to_string(block.Cell.Y - 1);
    onMap.push_back(AtCell(
        level, block.Cell,
        "from pass " + std::to_string(block.First) + " the enemy is drawn inside the block at " +
            CellWords(block.Cell) + " and walks through it: the rules count it in " + counted +
            ", where its script looks; a wall that turns it must stand in " + counted));
  }
  for (const ExactForecast::CellPasses& gap : facts.OverGaps) {
    onMap.push_back(AtCell(level, gap.Cell,
                           "the enemy walks over the empty cell at " + CellWords(gap.Cell) +
                               " at pass " + std::to_string(gap.First) +
                               " without falling: once landed, an enemy never falls again"));
  }
  std::stable_sort(onMap.begin(), onMap.end(), Before);
  // The script can do no more than turn the walk around: what it never does is a mistake only
  // for an enemy that walks to a side, and once it has run (a run that stops before the first
  // crossing has its fault to tell).
  if (level.Enemy.StartDirection.X == 0 || facts.Entered.empty()) return onMap;

  const std::vector<ScriptEntry>& script = level.Enemy.Script;
  std::vector<Warning> definition;
  for (size_t e = 1; e < script.size() && e < facts.IfsMatched.size(); ++e) {
    // An if that never made its check (the run faulted first) has its fault to tell.
    if (script[e].Name != "if" || !facts.IfsDecided[e] || facts.IfsMatched[e] ||
        !HasCommands(script, e)) {
      continue;
    }
    definition.push_back(AtEntry(level, e,
                                 "the commands of this if (script entry " + std::to_string(e) +
                                     ") never run in the whole future of the level: the if "
                                     "never matches"));
  }
  if (!facts.Turned) {
    for (size_t e = 1; e < script.size(); ++e) {
      if (!Reverses(script[e])) continue;
      definition.push_back(AtEntry(level, e,
                                   "the enemy never turns in the whole future of the level, "
                                   "though this \"Reverse\" can turn it: " +
                                       WhyNoTurn(facts, script)));
      break;
    }
  }
  std::stable_sort(definition.begin(), definition.end(), Before);
  onMap.insert(onMap.end(), definition.begin(), definition.end());
  return onMap;
}
