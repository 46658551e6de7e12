#include "playfield/MapText.h"

#include "playfield/MapFile.h"

std::string UsualMapText(const TileMap& map) {
  std::string text;
  for (int32_t row = 1; row <= 10; ++row) {
    for (int32_t column = 1; column <= 10; ++column) {
      if (column > 1) text += ',';
      text += std::to_string(map(MapIndex(column, row)));
    }
    text += '\n';
  }
  return text;
}

bool InUsualLayout(std::string_view text, const std::string& label) {
  TileMap map;
  ReadMapText(text, label, map);
  return text == UsualMapText(map);
}
