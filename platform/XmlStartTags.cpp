#include "platform/XmlStartTags.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <optional>

namespace {

using namespace std::string_view_literals;

struct IconvClose {
  void operator()(void* convert) const { iconv_close(static_cast<iconv_t>(convert)); }
};

// The bytes converted from the named encoding to UTF-8, or nothing when they cannot be.
std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& encoding) {
  const iconv_t opened = iconv_open("UTF-8", encoding.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, IconvClose> convert(opened);
  std::string text;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char chunk[4096];
  while (inLeft > 0) {
    char* out = chunk;
    size_t outLeft = sizeof chunk;
    const size_t done = iconv(opened, &in, &inLeft, &out, &outLeft);
    text.append(chunk, static_cast<size_t>(out - chunk));
    if (done == static_cast<size_t>(-1) && errno != E2BIG) return std::nullopt;
  }
  return text;
}

// The encoding that a byte-order mark or the bytes of a first '<' show, and the length of the
// mark; no name for text that begins as ASCII does. The same marks and patterns as the parser's.
std::pair<std::string, size_t> EncodingShown(std::string_view bytes) {
  const auto starts = [bytes](std::string_view pattern) { return bytes.starts_with(pattern); };
  if (starts("\x00\x00\x00<"sv)) return {"UCS-4BE", 0};
  if (starts("<\x00\x00\x00"sv)) return {"UCS-4LE", 0};
  if (starts("\x00<\x00?"sv)) return {"UTF-16BE", 0};
  if (starts("<\x00?\x00"sv)) return {"UTF-16LE", 0};
  if (starts("\xEF\xBB\xBF"sv)) return {"", 3};
  if (starts("\xFE\xFF"sv)) return {"UTF-16BE", 2};
  if (starts("\xFF\xFE"sv)) return {"UTF-16LE", 2};
  return {"", 0};
}

// The encoding an XML declaration at the start of ASCII-like text names, in capitals; or empty.
std::string DeclaredEncoding(std::string_view text) {
  if (!text.starts_with("<?xml") || text.size() < 6 ||
      !std::isspace(static_cast<unsigned char>(text[5])))
    return {};
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  at += 8;
  const auto skipSpace = [&] {
    while (at < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[at])))
      ++at;
  };
  skipSpace();
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  skipSpace();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(at + 1, close - at - 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The document's text in UTF-8 without a byte-order mark, or nothing when it cannot be read.
std::optional<std::string> Utf8Text(std::string_view bytes) {
  const auto [shown, mark] = EncodingShown(bytes);
  bytes.remove_prefix(mark);
  if (!shown.empty()) return ToUtf8(bytes, shown);
  const std::string declared = DeclaredEncoding(bytes);
  // Text that begins as ASCII but claims UTF-16 is read as UTF-8, as the parser reads it.
  if (declared.empty() || declared == "UTF-8" || declared == "UTF8" ||
      declared.starts_with("UTF-16") || declared.starts_with("UTF16")) {
    return std::string(bytes);
  }
  return ToUtf8(bytes, declared);
}

// Walks UTF-8 text, knowing the line and column of the character it stands at.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  std::string_view Rest() const { return text_.substr(at_); }
  bool LookingAt(std::string_view what) const { return Rest().starts_with(what); }
  int32_t Line() const { return line_; }
  int32_t Column() const { return column_; }

  // Steps over one byte; a continuation byte of UTF-8 is no character of its own.
  void Advance() {
    const auto c = static_cast<unsigned char>(text_[at_++]);
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column_;
    }
  }

  // Steps to just after the next occurrence of end, or to the end of the text.
  void SkipPast(std::string_view end) {
    while (!AtEnd() && !LookingAt(end)) Advance();
    for (size_t i = 0; i < end.size() && !AtEnd(); ++i) Advance();
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  int32_t line_ = 1;
  int32_t column_ = 1;
};

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

// Steps over a quoted literal, the cursor at its opening quote.
void SkipLiteral(Cursor& cursor) {
  const char quote = cursor.Peek();
  cursor.Advance();
  cursor.SkipPast(std::string_view(&quote, 1));
}

// Steps over the DOCTYPE, its internal subset included: the literals, comments and processing
// instructions there may hold any '<', '>', ']' or quote.
void SkipDoctype(Cursor& cursor) {
  bool inSubset = false;
  while (!cursor.AtEnd()) {
    const char c = cursor.Peek();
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

// Reads a start tag, the cursor at its '<'. An attribute value holds no '<' but may hold '>'.
XmlStartTag ReadStartTag(Cursor& cursor) {
  XmlStartTag tag;
  tag.Line = cursor.Line();
  tag.Column = cursor.Column();
  const std::string_view rest = cursor.Rest().substr(1);
  tag.Name = std::string(rest.substr(0, rest.find_first_of(" \t\r\n/>")));
  cursor.Advance();
  while (!cursor.AtEnd() && cursor.Peek() != '>') {
    if (IsQuote(cursor.Peek())) {
      SkipLiteral(cursor);
    } else {
      cursor.Advance();
    }
  }
  tag.EndLine = cursor.Line();
  return tag;
}

}  // namespace

std::vector<XmlStartTag> FindStartTags(std::string_view bytes) {
  const std::optional<std::string> text = Utf8Text(bytes);
  std::vector<XmlStartTag> tags;
  if (!text) return tags;
  Cursor cursor(*text);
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
    } else {
      tags.push_back(ReadStartTag(cursor));
    }
  }
  return tags;
}
