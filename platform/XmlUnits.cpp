#include "platform/XmlUnits.h"

#include <cctype>

namespace {

using namespace std::string_view_literals;

// Sets the width, byte order and mark length the first bytes show, by the parser's own
// patterns; units left as they are show one byte a unit.
void FindShape(std::string_view bytes, XmlUnits& units) {
  const auto shape = [&](size_t start, size_t width, bool bigEndian) {
    units.Start = start;
    units.Width = width;
    units.BigEndian = bigEndian;
  };
  const auto starts = [bytes](std::string_view pattern) { return bytes.starts_with(pattern); };
  if (starts("\x00\x00\x00<"sv)) return shape(0, 4, true);
  if (starts("<\x00\x00\x00"sv)) return shape(0, 4, false);
  if (starts("\x00<\x00?"sv)) return shape(0, 2, true);
  if (starts("<\x00?\x00"sv)) return shape(0, 2, false);
  if (starts("\xEF\xBB\xBF"sv)) return shape(3, 1, false);
  if (starts("\xFE\xFF"sv)) return shape(2, 2, true);
  if (starts("\xFF\xFE"sv)) return shape(2, 2, false);
}

// The encoding named by an XML declaration at the start of the units, in capitals.
std::string DeclaredEncoding(std::u32string_view units) {
  if (!units.starts_with(U"<?xml") || units.size() < 6 || units[5] > ' ') return {};
  units = units.substr(0, units.find(U"?>"));
  size_t at = units.find(U"encoding");
  if (at == std::u32string_view::npos) return {};
  at += 8;
  const auto skipSpace = [&] {
    while (at < units.size() &&
           (units[at] == ' ' || units[at] == '\t' || units[at] == '\r' || units[at] == '\n'))
      ++at;
  };
  skipSpace();
  if (at >= units.size() || units[at] != '=') return {};
  ++at;
  skipSpace();
  if (at >= units.size() || (units[at] != '"' && units[at] != '\'')) return {};
  const size_t close = units.find(units[at], at + 1);
  if (close == std::u32string_view::npos) return {};
  std::string name;
  for (const char32_t c : units.substr(at + 1, close - at - 1)) {
    name += c < 128 ? static_cast<char>(std::toupper(static_cast<int>(c))) : '?';
  }
  return name;
}

}  // namespace

XmlUnits UnitsOf(std::string_view bytes) {
  XmlUnits units;
  FindShape(bytes, units);
  units.Units.reserve((bytes.size() - units.Start) / units.Width);
  for (size_t at = units.Start; at + units.Width <= bytes.size(); at += units.Width) {
    char32_t unit = 0;
    for (size_t k = 0; k < units.Width; ++k) {
      const size_t byte = at + (units.BigEndian ? k : units.Width - 1 - k);
      unit = unit << 8 | static_cast<uint8_t>(bytes[byte]);
    }
    units.Units.push_back(unit);
  }
  units.Declared = DeclaredEncoding(units.Units);
  units.Utf8 = units.Width == 1 &&
               (units.Declared.empty() || units.Declared == "UTF-8" || units.Declared == "UTF8");
  return units;
}

XmlPlace PlaceOf(const XmlUnits& units, size_t index) {
  XmlPlace place;
  for (size_t i = 0; i < index && i < units.Units.size(); ++i) {
    if (units.Units[i] == '\n') {
      ++place.Line;
      place.Column = 1;
    } else if (units.BeginsCharacter(units.Units[i])) {
      ++place.Column;
    }
  }
  return place;
}
