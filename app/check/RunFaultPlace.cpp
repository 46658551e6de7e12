#include "app/check/RunFaultPlace.h"

#include <vector>

#include "base/Ascii.h"

namespace {

FaultPlace TagPlace(const Level& level, int32_t tag) {
  const XmlStartTag& start = level.EnemyTags[static_cast<size_t>(tag)];
  return FaultPlace{level.EnemyLabel, start.Line, start.Column};
}

// The if that entry belongs to: the entry itself when it is one, else the if that opened the
// command block it stands in; the entry itself when it stands in none.
int32_t IfOf(const std::vector<ScriptEntry>& script, int32_t entry) {
  const auto last = static_cast<int32_t>(script.size()) - 1;
  if (entry > last) entry = last;  // a block that runs off the end of the script
  for (int32_t e = entry; e >= 1; --e) {
    const std::string& name = script[static_cast<size_t>(e)].Name;
    if (name == "if") return e;
    if (e != entry && AsciiLowerCase(name) == "endif") break;
  }
  return entry;
}

std::optional<FaultPlace> ScriptPlace(const Level& level, int32_t entry) {
  const std::vector<ScriptEntry>& script = level.Enemy.Script;
  if (script.size() < 2) return std::nullopt;
  const int32_t at = IfOf(script, entry);
  if (at < 1 || script[static_cast<size_t>(at)].Tag < 0) return std::nullopt;
  return TagPlace(level, script[static_cast<size_t>(at)].Tag);
}

}  // namespace

std::optional<FaultPlace> RunFaultPlace(const Level& level, int64_t pass,
                                        const FaultInRules& rules) {
  if (rules.Entry > 0) {
    if (std::optional<FaultPlace> place = ScriptPlace(level, rules.Entry)) return place;
  }
  if (rules.Animation) {
    const int32_t animation = LastSection(level.EnemyTags, "animation");
    if (animation >= 0) return TagPlace(level, animation);
  }
  if (pass == 1) {
    const int32_t properties = LastSection(level.EnemyTags, "properties");
    if (properties >= 0) return TagPlace(level, properties);
  }
  if (rules.FallingRule) {
    const int32_t column = rules.Column;
    const int32_t row = rules.Row - 1;
    if (column >= 1 && column <= kColumns && row >= 1 && row <= kRows) {
      const MapPlace& place = level.CellPlaces[static_cast<size_t>(MapIndex(column, row))];
      return FaultPlace{level.MapLabel, place.Line, place.Column};  // 0, 0: a number not written
    }
    return FaultPlace{level.MapLabel, 0, 0};
  }
  return std::nullopt;
}
