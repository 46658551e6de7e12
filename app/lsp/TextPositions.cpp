#include "app/lsp/TextPositions.h"

namespace {

// The bytes of the UTF-8 character that begins with lead (1 for a byte that begins none).
size_t CharacterBytes(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The byte where line (from 0) begins, or the text's size when there are fewer lines.
size_t LineStart(std::string_view text, int64_t line) {
  size_t at = 0;
  for (int64_t n = 0; n < line; ++n) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return text.size();
    at = end + 1;
  }
  return at;
}

}  // namespace

size_t ByteOffset(std::string_view text, TextPosition position) {
  if (position.Line < 0) return 0;
  size_t at = LineStart(text, position.Line);
  for (int64_t units = 0; units < position.Character && at < text.size() && text[at] != '\n';) {
    const size_t bytes = CharacterBytes(static_cast<unsigned char>(text[at]));
    const int64_t width = bytes == 4 ? 2 : 1;  // beyond the first plane: a surrogate pair
    if (units + width > position.Character) break;
    units += width;
    at += std::min(bytes, text.size() - at);
  }
  return at;
}

TextPosition PositionAt(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  TextPosition position;
  for (size_t at = 0; at < offset;) {
    if (text[at] == '\n') {
      ++position.Line;
      position.Character = 0;
      ++at;
      continue;
    }
    const size_t bytes = CharacterBytes(static_cast<unsigned char>(text[at]));
    position.Character += bytes == 4 ? 2 : 1;
    at += bytes;
  }
  return position;
}

TextPosition PositionOfColumn(std::string_view text, int32_t line, int32_t column) {
  if (line < 1) return TextPosition{};
  size_t at = LineStart(text, line - 1);
  for (int32_t n = 1; n < column && at < text.size() && text[at] != '\n'; ++n) {
    at += std::min(CharacterBytes(static_cast<unsigned char>(text[at])), text.size() - at);
  }
  return PositionAt(text, at);
}
