#include "playfield/MapText.h"

#include "playfield/MapFile.h"

std::string UsualMapText(const TileMap& map) {
  std::string text;
  for (int32_t row = 1; row <= kRows; ++row) {
    for (int32_t column = 1; column <= kColumns; ++column) {
      if (column > 1) text += kMapComma;
      text += std::to_string(map(MapIndex(column, row)));
    }
    text += kMapLineEnd;
  }
  return text;
}

bool InUsualLayout(std::string_view text, const std::string& label) {
  TileMap map;
  ReadMapText(text, label, map);
  return text == UsualMapText(map);
}
