#include "platform/XmlStartTags.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <optional>

namespace {

using namespace std::string_view_literals;

struct IconvClose {
  void operator()(void* convert) const { iconv_close(static_cast<iconv_t>(convert)); }
};

// Text read as UTF-8, with where each of its bytes came from in the file.
struct Utf8Reading {
  std::string Text;
  // The file's byte at which the character holding each byte of Text begins, and the file's
  // length after the last; empty when the text is the file's own bytes after Start.
  std::vector<size_t> ByteOf;
  size_t Start = 0;  // the byte-order mark's bytes

  size_t ByteAt(size_t offset) const { return ByteOf.empty() ? Start + offset : ByteOf[offset]; }
};

// The bytes converted from the named encoding to UTF-8, or nothing when they cannot be.
std::optional<std::string> WholeToUtf8(std::string_view bytes, const std::string& encoding) {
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

// UTF-16 or UTF-32 converted to UTF-8, each character's place in the file known from its
// length: two bytes of UTF-16 for a character below U+10000, else four; four of UTF-32.
std::optional<Utf8Reading> WideToUtf8(std::string_view bytes, size_t start,
                                      const std::string& encoding) {
  std::optional<std::string> text = WholeToUtf8(bytes, encoding);
  if (!text) return std::nullopt;
  const bool utf16 = encoding.starts_with("UTF-16");
  Utf8Reading reading{*std::move(text), {}, start};
  reading.ByteOf.reserve(reading.Text.size() + 1);
  size_t at = start;  // where the character of the byte stands in the file
  size_t width = 0;   // and its length there
  for (const char byte : reading.Text) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c & 0xC0) != 0x80) {  // a character begins
      at += width;
      width = utf16 && c < 0xF0 ? 2 : 4;
    }
    reading.ByteOf.push_back(at);
  }
  reading.ByteOf.push_back(at + width);
  return reading;
}

// The bytes converted from the named encoding to UTF-8 a character at a time, so that each
// character's place in the file is known; nothing when they cannot be converted. An encoding of
// one byte a character (ISO-8859-1 and its kin) is converted at once.
std::optional<Utf8Reading> ToUtf8(std::string_view bytes, size_t start,
                                  const std::string& encoding) {
  if (std::optional<std::string> whole = WholeToUtf8(bytes, encoding)) {
    const auto characters = static_cast<size_t>(
        std::count_if(whole->begin(), whole->end(), [](char c) { return (c & 0xC0) != 0x80; }));
    if (characters == bytes.size()) {
      Utf8Reading reading{*std::move(whole), {}, start};
      reading.ByteOf.reserve(reading.Text.size() + 1);
      size_t at = start;  // the byte of the character after the one placed last
      for (const char c : reading.Text) {
        if ((c & 0xC0) != 0x80) ++at;
        reading.ByteOf.push_back(at - 1);
      }
      reading.ByteOf.push_back(start + bytes.size());
      return reading;
    }
  }
  const iconv_t opened = iconv_open("UTF-8", encoding.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, IconvClose> convert(opened);
  Utf8Reading reading;
  reading.Start = start;
  size_t at = 0;
  while (at < bytes.size()) {
    // The fewest bytes that make a character (or a shift of a stateful encoding).
    size_t used = 0;
    for (size_t take = 1; take <= 16 && at + take <= bytes.size() && used == 0; ++take) {
      char* in = const_cast<char*>(bytes.data() + at);
      size_t inLeft = take;
      char chunk[64];
      char* out = chunk;
      size_t outLeft = sizeof chunk;
      const size_t done = iconv(opened, &in, &inLeft, &out, &outLeft);
      used = take - inLeft;
      if (done == static_cast<size_t>(-1) && errno != EINVAL && used == 0) return std::nullopt;
      reading.Text.append(chunk, static_cast<size_t>(out - chunk));
      reading.ByteOf.resize(reading.Text.size(), start + at);
    }
    if (used == 0) return std::nullopt;
    at += used;
  }
  reading.ByteOf.push_back(start + bytes.size());
  return reading;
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
std::optional<Utf8Reading> Utf8Text(std::string_view bytes) {
  const auto [shown, mark] = EncodingShown(bytes);
  bytes.remove_prefix(mark);
  if (!shown.empty()) return WideToUtf8(bytes, mark, shown);
  const std::string declared = DeclaredEncoding(bytes);
  // Text that begins as ASCII but claims UTF-16 is read as UTF-8, as the parser reads it.
  if (declared.empty() || declared == "UTF-8" || declared == "UTF8" ||
      declared.starts_with("UTF-16") || declared.starts_with("UTF16")) {
    return Utf8Reading{std::string(bytes), {}, mark};
  }
  return ToUtf8(bytes, mark, declared);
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
  size_t Offset() const { return at_; }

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

  // Steps over markup, the cursor at its opening, to just after its end mark. The end is
  // looked for past the opening only, as the parser looks for it: "<!-->" ends no comment.
  void SkipMarkup(std::string_view open, std::string_view end) {
    for (size_t i = 0; i < open.size() && !AtEnd(); ++i) Advance();
    SkipPast(end);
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
      cursor.SkipMarkup("<!--", "-->");
    } else if (cursor.LookingAt("<?")) {
      cursor.SkipMarkup("<?", "?>");
    } else {
      cursor.Advance();
      if (c == '[') inSubset = true;
      if (c == ']') inSubset = false;
      if (c == '>' && !inSubset) return;
    }
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads a start tag, the cursor at its '<'. An attribute value holds no '<' but may hold '>'.
XmlStartTag ReadStartTag(Cursor& cursor, const Utf8Reading& reading) {
  XmlStartTag tag;
  tag.Line = cursor.Line();
  tag.Column = cursor.Column();
  tag.Begin = reading.ByteAt(cursor.Offset());
  const std::string_view rest = cursor.Rest().substr(1);
  tag.Name = std::string(rest.substr(0, rest.find_first_of(" \t\r\n/>")));
  for (size_t i = 0; i <= tag.Name.size(); ++i) cursor.Advance();
  std::optional<XmlAttributeText> attribute;  // the one being read
  bool named = false;                         // its name has ended
  char last = '\0';
  while (!cursor.AtEnd() && cursor.Peek() != '>') {
    const char c = cursor.Peek();
    if (IsQuote(c)) {
      const std::string_view literal = cursor.Rest().substr(1);
      const size_t begin = cursor.Offset() + 1;
      SkipLiteral(cursor);
      last = c;
      if (!attribute) continue;
      // The cursor stands just after the closing quote.
      attribute->Value = std::string(literal.substr(0, literal.find(c)));
      attribute->ValueBegin = reading.ByteAt(begin);
      attribute->ValueEnd = reading.ByteAt(begin + attribute->Value.size());
      attribute->EndLine = cursor.Line();
      attribute->EndColumn = cursor.Column() - 1;
      tag.Attributes.push_back(*std::move(attribute));
      attribute.reset();
      continue;
    }
    if (IsBlank(c) || c == '=' || c == '/') {
      named = named || attribute.has_value();
    } else {
      if (!attribute || named) {
        attribute = XmlAttributeText{"", "", cursor.Line(), cursor.Column(), 0, 0, 0, 0};
        named = false;
      }
      attribute->Name += c;
    }
    if (!IsBlank(c)) last = c;
    cursor.Advance();
  }
  tag.SelfClosing = last == '/';
  tag.EndLine = cursor.Line();
  tag.EndColumn = cursor.Column();
  tag.End = reading.ByteAt(cursor.Offset() + (cursor.AtEnd() ? 0 : 1));
  return tag;
}

// A place in words, its line left out when it is the line the words are told at.
std::string PlaceWords(int32_t line, int32_t column, int32_t toldAt) {
  const std::string at = "column " + std::to_string(column);
  return line == toldAt ? at : "line " + std::to_string(line) + ", " + at;
}

// Walks the markup as the parser would, with the elements open at each point, and stops at the
// first thing left open.
class OpenScan {
 public:
  explicit OpenScan(std::string_view text) : cursor_(text) {}

  std::optional<XmlLeftOpen> Find() {
    while (!cursor_.AtEnd() && !found_) {
      if (cursor_.Peek() != '<') {
        cursor_.Advance();
      } else if (cursor_.LookingAt("<!--")) {
        Markup("the comment", "<!--", "-->");
      } else if (cursor_.LookingAt("<![CDATA[")) {
        Markup("the CDATA section", "<![CDATA[", "]]>");
      } else if (cursor_.LookingAt("<?")) {
        Markup("the processing instruction", "<?", "?>");
      } else if (cursor_.LookingAt("<!")) {
        SkipDoctype(cursor_);
      } else if (cursor_.LookingAt("</")) {
        EndTag();
      } else {
        StartTag();
      }
    }
    if (!found_ && !open_.empty()) {
      Found("the <" + open_.back().Name + "> opened at line " + std::to_string(open_.back().Line) +
            " is not closed");
    }
    return found_;
  }

 private:
  struct Element {
    std::string Name;
    int32_t Line;
  };

  void Found(std::string words) {
    found_ = XmlLeftOpen{cursor_.Line(), std::move(words), 0, 0, {}};
  }

  std::string Name() {
    std::string name;
    while (!cursor_.AtEnd() && !IsBlank(cursor_.Peek()) &&
           std::string_view("/>=<\"'").find(cursor_.Peek()) == std::string_view::npos) {
      name += cursor_.Peek();
      cursor_.Advance();
    }
    return name;
  }

  void SkipBlanks() {
    while (!cursor_.AtEnd() && IsBlank(cursor_.Peek())) cursor_.Advance();
  }

  // Steps over markup that runs to its end mark; one without it runs to the end of the text.
  void Markup(const std::string& what, std::string_view open, std::string_view end) {
    const int32_t line = cursor_.Line(), column = cursor_.Column();
    const bool ends = cursor_.Rest().find(end, open.size()) != std::string_view::npos;
    cursor_.SkipMarkup(open, end);
    if (!ends) {
      Found(what + " that begins at " + PlaceWords(line, column, cursor_.Line()) + " has no \"" +
            std::string(end) + "\"");
    }
  }

  void EndTag() {
    const int32_t line = cursor_.Line(), column = cursor_.Column();
    cursor_.Advance();
    cursor_.Advance();
    const std::string name = Name();
    const std::string tag = "</" + name + "> at " + PlaceWords(line, column, line);
    if (open_.empty()) {
      found_ = XmlLeftOpen{line, "the end tag " + tag + " closes no element", 0, 0, {}};
    } else if (open_.back().Name != name) {
      found_ = XmlLeftOpen{line,
                           "the <" + open_.back().Name + "> opened at line " +
                               std::to_string(open_.back().Line) + " is not closed before " + tag,
                           0,
                           0,
                           {}};
    } else {
      open_.pop_back();
      cursor_.SkipPast(">");
    }
  }

  void StartTag() {
    const int32_t line = cursor_.Line(), column = cursor_.Column();
    cursor_.Advance();
    const std::string name = Name();
    const auto noEnd = [&] {
      Found("the tag <" + name + "> that begins at " + PlaceWords(line, column, cursor_.Line()) +
            " has no \">\"");
    };
    while (!found_) {
      SkipBlanks();
      if (cursor_.AtEnd() || cursor_.Peek() == '<') return noEnd();
      if (cursor_.LookingAt("/>")) {
        cursor_.SkipPast("/>");
        return;
      }
      if (cursor_.Peek() == '>') {
        cursor_.Advance();
        open_.push_back(Element{name, line});
        return;
      }
      const std::string attribute = Name();
      SkipBlanks();
      if (cursor_.Peek() != '=') {
        if (attribute.empty() && !cursor_.AtEnd() && cursor_.Peek() != '<') cursor_.Advance();
        continue;  // not well-formed in a way this pass does not explain
      }
      cursor_.Advance();
      SkipBlanks();
      if (IsQuote(cursor_.Peek())) Value(attribute);
    }
  }

  // An attribute value, the cursor at its opening quote.
  void Value(const std::string& attribute) {
    const char quote = cursor_.Peek();
    const int32_t line = cursor_.Line(), column = cursor_.Column();
    const std::string_view rest = cursor_.Rest().substr(1);
    const size_t close = rest.find(quote);
    const size_t less = rest.find('<');
    const auto notClosed = [&] {
      Found("the value of \"" + attribute + "\" opened at " +
            PlaceWords(line, column, cursor_.Line()) + " is not closed");
      found_->QuoteLine = line;
      found_->QuoteColumn = column;
      found_->Lead = "the value of \"" + attribute + "\" is not closed";
    };
    cursor_.Advance();
    if (less < close) {
      // A '<' of the value's own line, before any '>', with the quote closed on that line too,
      // is a '<' written in the value; else the value runs on into the markup that follows.
      const std::string_view before = rest.substr(0, less);
      const size_t lineEnd = rest.find('\n');
      const bool inValue = before.find_first_of(">\n") == std::string_view::npos &&
                           close != std::string_view::npos && close < lineEnd;
      while (cursor_.Rest().size() > rest.size() - less) cursor_.Advance();
      if (inValue) {
        return Found("the value of \"" + attribute + "\" opened at " +
                     PlaceWords(line, column, cursor_.Line()) +
                     " holds a \"<\", which a value writes as &lt;");
      }
      return notClosed();
    }
    if (close == std::string_view::npos) {
      while (!cursor_.AtEnd()) cursor_.Advance();
      return notClosed();
    }
    const std::string_view value = rest.substr(0, close);
    while (cursor_.Rest().size() > rest.size() - close) cursor_.Advance();
    cursor_.Advance();  // the closing quote
    const char next = cursor_.Peek();
    if (cursor_.AtEnd() || IsBlank(next) || next == '>' || next == '/') return;
    // Text runs on after the quote: a value that ends in "name=" had its own quote left open and
    // took the next value's opening quote as its end; else a blank is missing before the next.
    if (value.ends_with('=')) return notClosed();
    Found("the value of \"" + attribute + "\" opened at " +
          PlaceWords(line, column, cursor_.Line()) +
          " is followed by more without a blank between them");
  }

  Cursor cursor_;
  std::vector<Element> open_;
  std::optional<XmlLeftOpen> found_;
};

}  // namespace

std::optional<XmlLeftOpen> FindLeftOpen(std::string_view bytes) {
  const std::optional<Utf8Reading> reading = Utf8Text(bytes);
  if (!reading) return std::nullopt;
  return OpenScan(reading->Text).Find();
}

std::vector<XmlStartTag> FindStartTags(std::string_view bytes) {
  const std::optional<Utf8Reading> reading = Utf8Text(bytes);
  std::vector<XmlStartTag> tags;
  if (!reading) return tags;
  Cursor cursor(reading->Text);
  std::vector<int32_t> open;  // the tags whose elements hold what comes next
  while (!cursor.AtEnd()) {
    if (cursor.Peek() != '<') {
      cursor.Advance();
    } else if (cursor.LookingAt("<!--")) {
      cursor.SkipMarkup("<!--", "-->");
    } else if (cursor.LookingAt("<![CDATA[")) {
      cursor.SkipMarkup("<![CDATA[", "]]>");
    } else if (cursor.LookingAt("<?")) {
      cursor.SkipMarkup("<?", "?>");
    } else if (cursor.LookingAt("<!")) {
      SkipDoctype(cursor);
    } else if (cursor.LookingAt("</")) {
      cursor.SkipPast(">");
      if (!open.empty()) open.pop_back();
    } else {
      tags.push_back(ReadStartTag(cursor, *reading));
      tags.back().Depth = static_cast<int32_t>(open.size());
      tags.back().Parent = open.empty() ? -1 : open.back();
      // An empty-element tag ends itself; the cursor stands at its '>'.
      if (!tags.back().SelfClosing) open.push_back(static_cast<int32_t>(tags.size()) - 1);
    }
  }
  return tags;
}

int32_t LastSection(const std::vector<XmlStartTag>& tags, std::string_view name) {
  int32_t found = -1;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].Depth == 1 && tags[i].Name == name) found = static_cast<int32_t>(i);
  }
  return found;
}
