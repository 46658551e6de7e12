#include "platform/XmlInputGuard.h"

#include <vector>

namespace {

using namespace std::string_view_literals;

// How the parser splits the bytes into characters: the width of a unit and its byte order, by
// the same marks and first characters the parser looks at.
struct UnitShape {
  size_t Start = 0;  // bytes of a byte-order mark
  size_t Width = 1;
  bool BigEndian = false;
};

UnitShape ShapeOf(std::string_view bytes) {
  const auto starts = [bytes](std::string_view pattern) { return bytes.starts_with(pattern); };
  if (starts("\x00\x00\x00<"sv)) return {0, 4, true};
  if (starts("<\x00\x00\x00"sv)) return {0, 4, false};
  if (starts("\x00<\x00?"sv)) return {0, 2, true};
  if (starts("<\x00?\x00"sv)) return {0, 2, false};
  if (starts("\xEF\xBB\xBF"sv)) return {3, 1, false};
  if (starts("\xFE\xFF"sv)) return {2, 2, true};
  if (starts("\xFF\xFE"sv)) return {2, 2, false};
  return {};
}

// The units of the bytes; a last unit cut short is left out (the parser refuses it).
std::vector<uint32_t> UnitsOf(std::string_view bytes, const UnitShape& shape) {
  std::vector<uint32_t> units;
  units.reserve((bytes.size() - shape.Start) / shape.Width);
  for (size_t at = shape.Start; at + shape.Width <= bytes.size(); at += shape.Width) {
    uint32_t unit = 0;
    for (size_t k = 0; k < shape.Width; ++k) {
      const auto byte =
          static_cast<uint8_t>(bytes[at + (shape.BigEndian ? k : shape.Width - 1 - k)]);
      unit = unit << 8 | byte;
    }
    units.push_back(unit);
  }
  return units;
}

// Walks the units, knowing the line and column of the one it stands at. The second unit of a
// UTF-16 pair and a continuation byte of UTF-8 are no character of their own.
class UnitCursor {
 public:
  UnitCursor(const std::vector<uint32_t>& units, size_t width) : u_(units), width_(width) {}

  bool AtEnd() const { return at_ >= u_.size(); }
  uint32_t Peek() const { return AtEnd() ? 0 : u_[at_]; }
  int32_t Line() const { return line_; }
  int32_t Column() const { return column_; }

  bool LookingAt(std::string_view ascii) const {
    if (u_.size() - at_ < ascii.size()) return false;
    for (size_t i = 0; i < ascii.size(); ++i) {
      if (u_[at_ + i] != static_cast<unsigned char>(ascii[i])) return false;
    }
    return true;
  }

  void Advance() {
    const uint32_t c = u_[at_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if (!(width_ == 1 && (c & 0xC0) == 0x80) &&
               !(width_ == 2 && c >= 0xDC00 && c < 0xE000)) {
      ++column_;
    }
  }

  // Steps to just after the next occurrence of end, or to the end of the units.
  void SkipPast(std::string_view end) {
    while (!AtEnd() && !LookingAt(end)) Advance();
    for (size_t i = 0; i < end.size() && !AtEnd(); ++i) Advance();
  }

 private:
  const std::vector<uint32_t>& u_;
  size_t width_;
  size_t at_ = 0;
  int32_t line_ = 1;
  int32_t column_ = 1;
};

bool IsQuote(uint32_t c) {
  return c == '"' || c == '\'';
}

bool IsBlank(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Steps over a quoted literal, the cursor at its opening quote.
void SkipLiteral(UnitCursor& cursor) {
  const uint32_t quote = cursor.Peek();
  cursor.Advance();
  while (!cursor.AtEnd() && cursor.Peek() != quote) cursor.Advance();
  if (!cursor.AtEnd()) cursor.Advance();
}

// Steps over the DOCTYPE with its internal subset, whose literals, comments and processing
// instructions may hold any '<', '>', ']' or quote.
void SkipDoctype(UnitCursor& cursor) {
  bool inSubset = false;
  while (!cursor.AtEnd()) {
    const uint32_t c = cursor.Peek();
    if (IsQuote(c)) {
      SkipLiteral(cursor);
    } else if (cursor.LookingAt("<!--")) {
      cursor.SkipPast("-->");
    } else if (cursor.LookingAt("<?")) {
      cursor.SkipPast("?>");
    } else {
      cursor.Advance();
      if (c == '[') inSubset = true;
      if (c == ']') inSubset = false;
      if (c == '>' && !inSubset) return;
    }
  }
}

// The tag's name as ASCII, any other character shown as '?'.
std::string TagName(UnitCursor& cursor) {
  std::string name;
  while (!cursor.AtEnd() && !IsBlank(cursor.Peek()) && cursor.Peek() != '/' &&
         cursor.Peek() != '>' && cursor.Peek() != '<') {
    if (name.size() < 40) name += cursor.Peek() < 128 ? static_cast<char>(cursor.Peek()) : '?';
    cursor.Advance();
  }
  return name;
}

// A start tag, the cursor at its '<': counts its values (each attribute has one quoted value)
// and refuses the first beyond the most a tag may have, at the place its name begins.
std::optional<XmlRefusal> CheckStartTag(UnitCursor& cursor) {
  const int32_t line = cursor.Line(), column = cursor.Column();
  cursor.Advance();
  const std::string name = TagName(cursor);
  size_t attributes = 0;
  int32_t nameLine = line, nameColumn = column;  // where the attribute being read begins
  bool nameNext = true;  // after the tag's name and after each value, a name begins
  while (!cursor.AtEnd() && cursor.Peek() != '>' && cursor.Peek() != '<') {
    const uint32_t c = cursor.Peek();
    if (IsQuote(c)) {
      if (++attributes > kMostAttributesInATag) {
        const std::string where = line == nameLine ? "column " + std::to_string(column)
                                                   : "line " + std::to_string(line) + ", column " +
                                                         std::to_string(column);
        return XmlRefusal{nameLine, nameColumn,
                          "the tag <" + name + "> that begins at " + where + " has more than " +
                              std::to_string(kMostAttributesInATag) +
                              " attributes, the most a tag may have: this is attribute number " +
                              std::to_string(attributes)};
      }
      SkipLiteral(cursor);
      nameNext = true;
      continue;
    }
    if (nameNext && !IsBlank(c) && c != '=' && c != '/') {
      nameNext = false;
      nameLine = cursor.Line();
      nameColumn = cursor.Column();
    }
    cursor.Advance();
  }
  return std::nullopt;
}

// The first NUL unit, with its place.
std::optional<XmlRefusal> FindNul(const std::vector<uint32_t>& units, size_t width) {
  size_t nul = 0;
  while (nul < units.size() && units[nul] != 0) ++nul;
  if (nul == units.size()) return std::nullopt;
  UnitCursor cursor(units, width);
  for (size_t i = 0; i < nul; ++i) cursor.Advance();
  return XmlRefusal{cursor.Line(), cursor.Column(),
                    "the file holds a NUL character (a zero byte), which XML allows nowhere"};
}

}  // namespace

std::optional<XmlRefusal> FindRefusedInput(std::string_view bytes) {
  const UnitShape shape = ShapeOf(bytes);
  const std::vector<uint32_t> units = UnitsOf(bytes, shape);
  if (std::optional<XmlRefusal> nul = FindNul(units, shape.Width)) return nul;
  UnitCursor cursor(units, shape.Width);
  while (!cursor.AtEnd()) {
    if (cursor.Peek() != '<') {
      cursor.Advance();
    } else if (cursor.LookingAt("<!--")) {
      cursor.SkipPast("-->");
    } else if (cursor.LookingAt("<![CDATA[")) {
      cursor.SkipPast("]]>");
    } else if (cursor.LookingAt("<?")) {
      cursor.SkipPast("?>");
    } else if (cursor.LookingAt("<!")) {
      SkipDoctype(cursor);
    } else if (cursor.LookingAt("</")) {
      cursor.SkipPast(">");
    } else if (std::optional<XmlRefusal> refused = CheckStartTag(cursor)) {
      return refused;
    }
  }
  return std::nullopt;
}
