#include "enemy/TileMap.h"

#include <string>

#include "base/Checked.h"
#include "base/Fault.h"

void TileMap::OutsideTheMap(int32_t index) {
  throw Fault("map index " + std::to_string(index) + " is outside the map");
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
