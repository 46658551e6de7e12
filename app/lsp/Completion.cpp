#include "app/lsp/Completion.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/lsp/SchemaWords.h"

namespace {

bool NameCharacter(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>' && c != '/' && c != '=' &&
         c != '"' && c != '\'' && c != '<';
}

// Where the text before the place stands: the elements open around it, and the start tag it
// is inside, if any, with the attribute whose quotes it is inside.
struct Context {
  std::vector<std::string> Open;  // outermost first
  std::optional<std::string> InTag;
  std::vector<std::string> Written;  // the tag's attributes before the place
  bool InName = false;               // still writing the tag's name
  std::optional<std::string> InValue;
};

// Reads the text up to the place as markup, passing over comments, processing instructions,
// the DOCTYPE and CDATA; a tag closes the element it ends and a self-closing tag none.
Context ContextAt(std::string_view text) {
  Context context;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('<', at);
    if (open == std::string_view::npos) break;
    const std::string_view rest = text.substr(open);
    // The end is looked for past the opening only: "<!-->" ends no comment.
    const auto skip = [&](std::string_view end, size_t opening) {
      const size_t found = text.find(end, open + opening);
      at = found == std::string_view::npos ? text.size() : found + end.size();
      return found != std::string_view::npos;
    };
    if (rest.substr(0, 4) == "<!--") {
      if (!skip("-->", 4)) return Context{};
      continue;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      if (!skip("]]>", 9)) return Context{};
      continue;
    }
    if (rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!") {
      if (!skip(">", 2)) return Context{};
      continue;
    }
    const bool closing = rest.substr(0, 2) == "</";
    size_t end = open + (closing ? 2 : 1);
    size_t nameEnd = end;
    while (nameEnd < text.size() && NameCharacter(text[nameEnd])) ++nameEnd;
    const std::string name(text.substr(end, nameEnd - end));
    // The tag's attributes, up to its '>' or the place.
    std::vector<std::string> written;
    std::optional<char> quote;
    std::string attribute;
    size_t i = nameEnd;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quote) {
        if (c == *quote) quote.reset();
        continue;
      }
      if (c == '>') break;
      if (c == '"' || c == '\'') {
        quote = c;
        written.push_back(attribute);
        continue;
      }
      if (NameCharacter(c)) {
        if (i == 0 || !NameCharacter(text[i - 1])) attribute.clear();
        attribute += c;
      }
    }
    if (i >= text.size()) {  // the place is inside this tag
      if (closing) return Context{};
      context.InTag = name;
      context.InName = nameEnd >= text.size();
      if (quote) {
        context.InValue = written.back();
        written.pop_back();
      }
      context.Written = std::move(written);
      return context;
    }
    if (closing) {
      if (!context.Open.empty()) context.Open.pop_back();
    } else if (text[i - 1] != '/') {
      context.Open.push_back(name);
    }
    at = i + 1;
  }
  return context;
}

const SchemaElement* ElementOf(const SchemaWords& schema, const std::vector<std::string>& open,
                               size_t depth) {
  if (depth == 0) return &schema.Root();
  return schema.Element(open[depth]);
}

}  // namespace

std::vector<CompletionWord> DefinitionCompletion(const std::string& text, TextPosition at) {
  const SchemaWords& schema = SchemaWords::OfDefinition();
  const Context context = ContextAt(std::string_view(text).substr(0, ByteOffset(text, at)));
  std::vector<CompletionWord> words;
  using Kind = CompletionWord::Kind;
  if (!context.InTag) return words;
  if (context.InName) {
    if (context.Open.empty()) {
      // The root may have any name; the schema's is the usual one.
      words.push_back({Kind::Element, schema.Root().Name, schema.Root().Words});
      return words;
    }
    const SchemaElement* parent = ElementOf(schema, context.Open, context.Open.size() - 1);
    if (!parent) return words;
    for (const std::string& child : parent->Children) {
      const SchemaElement* element = schema.Element(child);
      words.push_back({Kind::Element, child, element ? element->Words : ""});
    }
    return words;
  }
  const SchemaElement* element =
      context.Open.empty() ? &schema.Root() : schema.Element(*context.InTag);
  if (!element) return words;
  if (context.InValue) {
    if (const SchemaAttribute* attribute = element->Attribute(*context.InValue)) {
      for (const SchemaValue& value : attribute->Values) {
        words.push_back({Kind::Value, value.Word, value.Words});
      }
    }
    return words;
  }
  for (const SchemaAttribute& attribute : element->Attributes) {
    if (std::find(context.Written.begin(), context.Written.end(), attribute.Name) !=
        context.Written.end()) {
      continue;
    }
    words.push_back({Kind::Attribute, attribute.Name, attribute.Words});
  }
  return words;
}
