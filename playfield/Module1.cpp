#include "playfield/Module1.h"

#include <string>

#include "base/Checked.h"
#include "base/Fault.h"

TileMap Map;

void TileMap::OutsideTheMap(int32_t index) {
  throw Fault("map index " + std::to_string(index) + " is outside the map");
}

int32_t MapIndex(int32_t column, int32_t row) {
  return Add32(Mul32(10, Sub32(row, 1)), column);
}
