#include "platform/XmlInputGuard.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/XmlEncodingCheck.h"
#include "platform/XmlUnits.h"

namespace {

bool IsQuote(char32_t c) {
  return c == '"' || c == '\'';
}

bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Ends a name in markup.
bool EndsName(char32_t c) {
  return IsBlank(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == ';' || c == '?' ||
         IsQuote(c);
}

// The name as ASCII for a message, any other character shown as '?', a long one cut short.
std::string Shown(std::u32string_view name) {
  std::string shown;
  for (const char32_t c : name.substr(0, 40)) shown += c < 128 ? static_cast<char>(c) : '?';
  return name.size() > 40 ? shown + "..." : shown;
}

// A place in words, its line left out when it is the line the words are told at.
std::string PlaceWords(int32_t line, int32_t column, int32_t toldAt) {
  const std::string at = "column " + std::to_string(column);
  return line == toldAt ? at : "line " + std::to_string(line) + ", " + at;
}

// Walks the units as the parser reads the markup, knowing the line and column of the unit it
// stands at, and stops at the first thing to refuse.
class GuardScan {
 public:
  explicit GuardScan(const XmlUnits& units) : units_(units), u_(units.Units) {}

  std::optional<XmlRefusal> Find() {
    while (!AtEnd() && !refused_) {
      if (Peek() == '&') {
        Reference();
      } else if (Peek() != '<') {
        Advance();
      } else if (LookingAt(U"<!--")) {
        SkipMarkup(U"<!--", U"-->");
      } else if (LookingAt(U"<![CDATA[")) {
        SkipMarkup(U"<![CDATA[", U"]]>");
      } else if (LookingAt(U"<?")) {
        Instruction();
      } else if (LookingAt(U"<!")) {
        Doctype();
      } else if (LookingAt(U"</")) {
        SkipPast(U">");
      } else {
        StartTag();
      }
    }
    return refused_;
  }

 private:
  bool AtEnd() const { return at_ >= u_.size(); }
  char32_t Peek() const { return AtEnd() ? 0 : u_[at_]; }
  bool LookingAt(std::u32string_view text) const {
    return std::u32string_view(u_).substr(at_).starts_with(text);
  }

  void Advance() {
    const char32_t c = u_[at_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if (units_.BeginsCharacter(c)) {
      ++column_;
    }
  }

  void SkipPast(std::u32string_view end) {
    while (!AtEnd() && !LookingAt(end)) Advance();
    for (size_t i = 0; i < end.size() && !AtEnd(); ++i) Advance();
  }

  // Steps over markup from its opening; its end mark is looked for past the opening only, as
  // the parser looks for it: "<!-->" ends no comment.
  void SkipMarkup(std::u32string_view open, std::u32string_view end) {
    for (size_t i = 0; i < open.size() && !AtEnd(); ++i) Advance();
    SkipPast(end);
  }

  void SkipLiteral() {
    const char32_t quote = Peek();
    Advance();
    while (!AtEnd() && Peek() != quote) Advance();
    if (!AtEnd()) Advance();
  }

  void Refuse(int32_t line, int32_t column, std::string words) {
    if (!refused_) refused_ = XmlRefusal{line, column, std::move(words)};
  }

  // Reads a name, noting it among the file's names; refuses the first beyond the most.
  std::u32string_view Name() {
    const int32_t line = line_, column = column_;
    const size_t begin = at_;
    while (!AtEnd() && !EndsName(Peek())) Advance();
    const std::u32string_view name = std::u32string_view(u_).substr(begin, at_ - begin);
    Note(name, line, column);
    return name;
  }

  void Note(std::u32string_view name, int32_t line, int32_t column) {
    if (name.empty() || names_.size() > kMostNames) return;
    if (names_.emplace(name).second && names_.size() > kMostNames) {
      Refuse(line, column,
             Quote(name) + " is name number " + std::to_string(names_.size()) +
                 " of the file, past the " + std::to_string(kMostNames) +
                 " different names (of elements, attributes, entities, namespaces and "
                 "processing instructions) a file may use");
    }
  }

  static std::string Quote(std::u32string_view name) { return "\"" + Shown(name) + "\""; }

  // A reference, the cursor at its '&': a character reference or one of the five entities
  // every document has costs nothing; each other one is counted.
  void Reference() {
    const int32_t line = line_, column = column_;
    Advance();
    if (Peek() == '#') return;
    const std::u32string_view name = Name();
    if (name == U"amp" || name == U"lt" || name == U"gt" || name == U"quot" || name == U"apos" ||
        name.empty()) {
      return;
    }
    if (++references_ > kMostEntityReferences) {
      Refuse(line, column,
             "this is reference number " + std::to_string(references_) + " to an entity (&" +
                 Shown(name) + ";), past the " + std::to_string(kMostEntityReferences) +
                 " a file may make");
    }
  }

  void Instruction() {
    Advance();
    Advance();
    Name();
    SkipPast(U"?>");
  }

  // The DOCTYPE with its internal subset, whose literals, comments and processing
  // instructions may hold any '<', '>', ']' or quote. Its declarations are not looked into:
  // its length bounds them.
  void Doctype() {
    const int32_t line = line_, column = column_;
    const size_t begin = at_;
    bool inSubset = false;
    while (!AtEnd()) {
      if (at_ - begin > kLargestDoctype) {
        return Refuse(line, column,
                      "the DOCTYPE that begins here is longer than " +
                          std::to_string(kLargestDoctype) + " characters, the most it may be");
      }
      const char32_t c = Peek();
      if (IsQuote(c)) {
        SkipLiteral();
      } else if (LookingAt(U"<!--")) {
        SkipMarkup(U"<!--", U"-->");
      } else if (LookingAt(U"<?")) {
        SkipMarkup(U"<?", U"?>");
      } else {
        Advance();
        if (c == '[') inSubset = true;
        if (c == ']') inSubset = false;
        if (c == '>' && !inSubset) return;
      }
    }
  }

  // A start tag, the cursor at its '<': its name, each attribute's name, the references in its
  // values and, for a namespace declaration, the namespace it names; the attributes counted.
  void StartTag() {
    const int32_t line = line_, column = column_;
    Advance();
    const std::u32string_view tag = Name();
    size_t attributes = 0;
    std::u32string_view attribute;
    while (!AtEnd() && !refused_ && Peek() != '>' && Peek() != '<') {
      const char32_t c = Peek();
      if (IsQuote(c)) {
        Value(attribute.starts_with(U"xmlns") && (attribute.size() == 5 || attribute[5] == ':'));
        attribute = {};
      } else if (IsBlank(c) || c == '=' || c == '/') {
        Advance();
      } else {
        if (++attributes > kMostAttributesInATag) {
          return Refuse(line_, column_,
                        "the tag <" + Shown(tag) + "> that begins at " +
                            PlaceWords(line, column, line_) + " has more than " +
                            std::to_string(kMostAttributesInATag) +
                            " attributes, the most a tag may have: this is attribute number " +
                            std::to_string(attributes));
        }
        const size_t before = at_;
        attribute = Name();
        if (at_ == before) Advance();  // a character no name holds: the parser refuses it
      }
    }
  }

  // A quoted value, the cursor at its opening quote; a namespace's name is noted as a name.
  void Value(bool namesNamespace) {
    const char32_t quote = Peek();
    const int32_t line = line_, column = column_;
    Advance();
    const size_t begin = at_;
    while (!AtEnd() && Peek() != quote && Peek() != '<' && !refused_) {
      if (Peek() == '&') {
        Reference();
      } else {
        Advance();
      }
    }
    if (namesNamespace) Note(std::u32string_view(u_).substr(begin, at_ - begin), line, column + 1);
    if (Peek() == quote) Advance();
  }

  const XmlUnits& units_;
  const std::u32string& u_;
  size_t at_ = 0;
  int32_t line_ = 1;
  int32_t column_ = 1;
  std::unordered_set<std::u32string_view> names_;
  size_t references_ = 0;
  std::optional<XmlRefusal> refused_;
};

// The first NUL unit, with its place.
std::optional<XmlRefusal> FindNul(const XmlUnits& units) {
  const size_t nul = units.Units.find(char32_t{0});
  if (nul == std::u32string::npos) return std::nullopt;
  const XmlPlace place = PlaceOf(units, nul);
  return XmlRefusal{place.Line, place.Column,
                    "the file holds a NUL character (a zero byte), which XML allows nowhere"};
}

}  // namespace

std::optional<XmlRefusal> FindRefusedInput(std::string_view bytes) {
  const XmlUnits units = UnitsOf(bytes);
  if (std::optional<XmlRefusal> nul = FindNul(units)) return nul;
  if (std::optional<XmlRefusal> fault = FindEncodingFault(bytes, units)) return fault;
  return GuardScan(units).Find();
}
