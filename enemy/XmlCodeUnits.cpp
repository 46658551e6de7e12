#include "enemy/XmlCodeUnits.h"

namespace {

uint8_t ByteOf(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

bool BeginsWith(std::string_view bytes, std::initializer_list<uint8_t> start) {
  if (bytes.size() < start.size()) return false;
  size_t at = 0;
  for (const uint8_t byte : start) {
    if (ByteOf(bytes, at++) != byte) return false;
  }
  return true;
}

}  // namespace

std::string XmlCodeUnits::Encode(std::string_view ascii) const {
  std::string out;
  for (const char c : ascii) {
    if (Width == 2 && BigEndian) out += '\0';
    out += c;
    if (Width == 2 && !BigEndian) out += '\0';
  }
  return out;
}

std::optional<XmlCodeUnits> CodeUnitsOf(std::string_view bytes) {
  XmlCodeUnits units;
  // UTF-32 would begin like UTF-16 with two more zero bytes; it is not rewritten.
  if (BeginsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) || BeginsWith(bytes, {0x00, 0x00})) {
    return std::nullopt;
  }
  if (BeginsWith(bytes, {0xEF, 0xBB, 0xBF})) {
    units.Start = 3;
  } else if (BeginsWith(bytes, {0xFF, 0xFE})) {
    units = XmlCodeUnits{2, 2, false, {}};
  } else if (BeginsWith(bytes, {0xFE, 0xFF})) {
    units = XmlCodeUnits{2, 2, true, {}};
  } else if (BeginsWith(bytes, {'<', 0x00})) {
    units = XmlCodeUnits{0, 2, false, {}};
  } else if (BeginsWith(bytes, {0x00, '<'})) {
    units = XmlCodeUnits{0, 2, true, {}};
  } else if (BeginsWith(bytes, {0x4C, 0x6F, 0xA7, 0x94})) {
    return std::nullopt;  // EBCDIC's "<?xm"
  }
  if ((bytes.size() - units.Start) % units.Width != 0) return std::nullopt;
  for (size_t at = units.Start; at < bytes.size(); at += units.Width) {
    if (units.Width == 1) {
      units.Units.push_back(ByteOf(bytes, at));
    } else {
      const uint32_t first = ByteOf(bytes, at), second = ByteOf(bytes, at + 1);
      units.Units.push_back(units.BigEndian ? (first << 8 | second) : (second << 8 | first));
    }
  }
  return units;
}
