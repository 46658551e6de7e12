#include "app/lsp/QuickFixes.h"

#include <vector>

#include "base/Quote.h"
#include "platform/XmlStartTags.h"
#include "playfield/MapFile.h"

namespace {

// The word a message suggests after its last "did you mean ": <name>, "word" or a number.
struct Suggestion {
  bool Element = false;
  std::string Word;
};

std::optional<Suggestion> Suggested(std::string_view message) {
  constexpr std::string_view kAsk = "did you mean ";
  const size_t ask = message.rfind(kAsk);
  if (ask == std::string_view::npos) return std::nullopt;
  std::string_view rest = message.substr(ask + kAsk.size());
  if (rest.empty()) return std::nullopt;
  const char open = rest.front();
  const char close = open == '<' ? '>' : open == '"' ? '"' : '?';
  if (open == '<' || open == '"') rest.remove_prefix(1);
  const size_t end = rest.find(close);
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  return Suggestion{open == '<', std::string(rest.substr(0, end))};
}

int32_t Characters(std::string_view utf8) {
  int32_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return count;
}

const XmlStartTag* TagAt(const std::vector<XmlStartTag>& tags, int32_t line, int32_t column) {
  for (const XmlStartTag& tag : tags) {
    if (tag.Line == line && tag.Column == column) return &tag;
  }
  return nullptr;
}

bool NameEndsAt(std::string_view text, size_t at) {
  return at < text.size() && (text[at] == '>' || text[at] == '/' || text[at] == ' ' ||
                              text[at] == '\t' || text[at] == '\r' || text[at] == '\n');
}

// The byte where the name of the end tag that closes the element begins, counting elements of
// the same name opened inside it; comments are passed over.
std::optional<size_t> EndTagName(std::string_view text, size_t from, const std::string& name) {
  int32_t open = 1;
  for (size_t at = text.find('<', from); at != std::string_view::npos;
       at = text.find('<', at + 1)) {
    if (text.substr(at, 4) == "<!--") {
      const size_t end = text.find("-->", at + 4);  // "<!-->" ends no comment
      if (end == std::string_view::npos) return std::nullopt;
      at = end;
      continue;
    }
    const bool closing = text.substr(at, 2) == "</";
    const size_t nameAt = at + (closing ? 2 : 1);
    if (text.substr(nameAt, name.size()) != name || !NameEndsAt(text, nameAt + name.size())) {
      continue;
    }
    if (closing && --open == 0) return nameAt;
    if (!closing) {
      const size_t end = text.find('>', nameAt);
      if (end == std::string_view::npos) return std::nullopt;
      if (text[end - 1] != '/') ++open;
    }
  }
  return std::nullopt;
}

std::optional<QuickFix> RenameElement(std::string_view text, const XmlStartTag& tag,
                                      const std::string& meant) {
  const int32_t length = Characters(tag.Name);
  QuickFix fix{"Change <" + tag.Name + "> to <" + meant + ">", {}};
  fix.Edits.push_back(TextEdit{PositionOfColumn(text, tag.Line, tag.Column + 1),
                               PositionOfColumn(text, tag.Line, tag.Column + 1 + length), meant});
  if (!tag.SelfClosing) {
    const size_t after = ByteOffset(text, PositionOfColumn(text, tag.EndLine, tag.EndColumn));
    const std::optional<size_t> end = EndTagName(text, after, tag.Name);
    if (!end) return std::nullopt;  // the file does not read; no edit would mend only this
    fix.Edits.push_back(
        TextEdit{PositionAt(text, *end), PositionAt(text, *end + tag.Name.size()), meant});
  }
  return fix;
}

// An attribute's name written with a slip, changed to the one meant.
QuickFix RenameAttribute(std::string_view text, const XmlAttributeText& attribute,
                         const std::string& meant) {
  return QuickFix{"Change " + Quote(attribute.Name) + " to " + Quote(meant),
                  {TextEdit{PositionOfColumn(text, attribute.Line, attribute.Column),
                            PositionOfColumn(text, attribute.Line,
                                             attribute.Column + Characters(attribute.Name)),
                            meant}}};
}

std::optional<QuickFix> ChangeValue(std::string_view text, const XmlAttributeText& attribute,
                                    const std::string& meant) {
  if (attribute.Value.find('\n') != std::string::npos) return std::nullopt;
  const int32_t start = attribute.EndColumn - Characters(attribute.Value);
  return QuickFix{
      "Change " + Quote(attribute.Value) + " to " + Quote(meant),
      {TextEdit{PositionOfColumn(text, attribute.EndLine, start),
                PositionOfColumn(text, attribute.EndLine, attribute.EndColumn), meant}}};
}

bool StartsWith(std::string_view text, const std::string& prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A number of the map at line and column, which the message names first, in quotes.
std::optional<QuickFix> ChangeNumber(std::string_view message, std::string_view text, int32_t line,
                                     int32_t column, const std::string& meant) {
  const size_t begin = ByteOffset(text, PositionOfColumn(text, line, column));
  size_t end = begin;
  while (end < text.size() && !IsMapSeparator(static_cast<unsigned char>(text[end]))) ++end;
  const std::string_view number = text.substr(begin, end - begin);
  if (number.empty() || !StartsWith(message, Quote(number) + " ")) return std::nullopt;
  return QuickFix{"Change " + Quote(number) + " to " + meant,
                  {TextEdit{PositionAt(text, begin), PositionAt(text, end), meant}}};
}

}  // namespace

std::optional<QuickFix> FixOf(std::string_view message, std::string_view text, int32_t line,
                              int32_t column) {
  const std::optional<Suggestion> meant = Suggested(message);
  if (!meant || line < 1 || column < 1) return std::nullopt;
  const std::vector<XmlStartTag> tags = FindStartTags(text);  // a map has none
  const XmlStartTag* tag = TagAt(tags, line, column);
  // A message about one attribute stands where the attribute begins.
  const XmlAttributeText* at = nullptr;
  for (const XmlStartTag& each : tags) {
    for (const XmlAttributeText& attribute : each.Attributes) {
      if (!tag && attribute.Line == line && attribute.Column == column) {
        tag = &each;
        at = &attribute;
      }
    }
  }
  if (!tag) return ChangeNumber(message, text, line, column, meant->Word);
  if (meant->Element) {
    if (at || !StartsWith(message, "<" + tag->Name + ">")) return std::nullopt;
    return RenameElement(text, *tag, meant->Word);
  }
  if (at && message.find("but has " + Quote(at->Name) + ":") != std::string_view::npos) {
    return RenameAttribute(text, *at, meant->Word);
  }
  for (const XmlAttributeText& attribute : tag->Attributes) {
    if (at && &attribute != at) continue;
    const std::string quoted = Quote(attribute.Value);
    if (StartsWith(message, attribute.Name + " " + quoted) ||
        StartsWith(message, "\"" + attribute.Name + "\" of <" + tag->Name + "> is " + quoted)) {
      return ChangeValue(text, attribute, meant->Word);
    }
  }
  return std::nullopt;
}
