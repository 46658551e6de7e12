#include "enemy/TileMap.h"

#include <string>

#include "base/Checked.h"
#include "base/Fault.h"

void TileMap::OutsideTheMap(int32_t index) {
  throw Fault("map index " + std::to_string(index) + " is outside the map");
}

namespace {

// Where a cell outside the map lies: "below the map", "to the left of the map", "above and to
// the right of the map".
std::string WhereOutside(int64_t column, int64_t row) {
  const std::string vertical = row > kRows ? "below" : row < 1 ? "above" : "";
  const std::string sideways = column > kColumns ? "to the right of"
                               : column < 1      ? "to the left of"
                                                 : "";
  if (vertical.empty() && sideways.empty()) return "outside the map";
  if (vertical.empty() || sideways.empty()) return vertical + sideways + " the map";
  return vertical + " and " + sideways + " the map";
}

}  // namespace

void TileMap::LookedOutside(int32_t index, Looker who, const Coord& cell) {
  // The falling rule looks in the enemy's column, the script in its row; the index gives the
  // rest by the index rule, 10 x (row - 1) + column.
  FaultInRules rules;
  int64_t column = cell.X;
  int64_t row = cell.Y;
  if (who == Looker::FallingRule) {
    row = (int64_t{index} - cell.X) / kColumns + 1;
    rules.FallingRule = true;
  } else {
    column = int64_t{index} - int64_t{kColumns} * (int64_t{cell.Y} - 1);
    rules.Script = true;
  }
  rules.Column = static_cast<int32_t>(column);
  rules.Row = static_cast<int32_t>(row);
  rules.Index = index;
  const std::string looker = who == Looker::FallingRule ? "the falling rule" : "the script";
  throw Fault(looker + " looks at column " + std::to_string(column) + ", row " +
                  std::to_string(row) + ", " + WhereOutside(column, row) + " (map index " +
                  std::to_string(index) + ")",
              rules);
}

int32_t MapIndex(int32_t column, int32_t row) {
  return Add32(Mul32(kColumns, Sub32(row, 1)), column);
}

Coord CellOf(int32_t index) {
  // Rounded down, so that an index below 1 finds its row above the playfield.
  const int64_t fromFirst = int64_t{index} - 1;
  const int64_t row =
      fromFirst >= 0 ? fromFirst / kColumns : -((kColumns - 1 - fromFirst) / kColumns);
  return Coord{static_cast<int32_t>(fromFirst - row * kColumns + 1), static_cast<int32_t>(row + 1)};
}
