#include "app/run/PassMessages.h"

#include "enemy/Geometry.h"

std::string PassFaultMessage(int64_t pass, const std::string& what, const Coord& cell) {
  return "pass " + std::to_string(pass) + ": " + what + " (enemy at column " +
         std::to_string(cell.X) + ", row " + std::to_string(cell.Y) + ")";
}

std::string OutOfSightMessage(int64_t pass, const Coord& cell) {
  return "pass " + std::to_string(pass) + ": the enemy walked out of sight at column " +
         std::to_string(cell.X) + ", row " + std::to_string(cell.Y);
}

Warning OutOfSightWarning(int64_t pass, const Coord& cell) {
  return Warning{"", 0, 0, OutOfSightMessage(pass, cell)};
}

std::string OutOfSightAheadWords(int64_t pass) {
  return "out of sight at pass " + std::to_string(pass);
}

std::string PlaceWords(const Coord& cell, const Coord& offset) {
  const Coord drawn = DrawnCell(cell, offset);
  return "column " + std::to_string(cell.X) + ", row " + std::to_string(cell.Y) +
         (drawn == cell ? "" : " (drawn on row " + std::to_string(drawn.Y) + ")");
}
