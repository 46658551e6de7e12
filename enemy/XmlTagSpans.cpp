#include "enemy/XmlTagSpans.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsSpace(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class TagFinder {
 public:
  explicit TagFinder(const std::vector<uint32_t>& units) : u_(units) {}

  std::vector<TagSpans> Find() {
    std::vector<TagSpans> tags;
    std::vector<int32_t> open;  // the tags whose elements enclose the markup that comes next
    while (SkipTo('<')) {
      if (At("<!--")) {
        SkipMarkup("<!--", "-->");
      } else if (At("<?")) {
        SkipMarkup("<?", "?>");
      } else if (At("<![CDATA[")) {
        SkipMarkup("<![CDATA[", "]]>");
      } else if (At("<!")) {
        SkipDoctype();
      } else if (At("</")) {
        if (!open.empty()) open.pop_back();
        SkipPast(">");
      } else {
        TagSpans tag;
        tag.Tag.Begin = at_++;
        tag.Name = Name();
        tag.Depth = static_cast<int32_t>(open.size());
        tag.Parent = open.empty() ? -1 : open.back();
        const bool empty = Attributes(tag.Attributes);
        tag.Tag.End = at_;
        tags.push_back(std::move(tag));
        if (!empty) open.push_back(static_cast<int32_t>(tags.size()) - 1);
      }
    }
    return tags;
  }

 private:
  bool At(std::string_view text) const {
    if (at_ + text.size() > u_.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (u_[at_ + i] != static_cast<unsigned char>(text[i])) return false;
    }
    return true;
  }
  bool SkipTo(uint32_t c) {
    while (at_ < u_.size() && u_[at_] != c) ++at_;
    return at_ < u_.size();
  }
  void SkipPast(std::string_view end) {
    while (at_ < u_.size() && !At(end)) ++at_;
    at_ = std::min(u_.size(), at_ + end.size());
  }
  // Steps over markup from its opening to just after its end mark, which is looked for past the
  // opening only, as the parser looks for it: "<!-->" ends no comment.
  void SkipMarkup(std::string_view open, std::string_view end) {
    at_ = std::min(u_.size(), at_ + open.size());
    SkipPast(end);
  }
  void SkipSpace() {
    while (at_ < u_.size() && IsSpace(u_[at_])) ++at_;
  }

  // The DOCTYPE with its internal subset, whose declarations may hold '>' in quotes. Comments
  // and processing instructions in the subset are passed over whole, as the parser reads them:
  // a quote or a bracket in them ("<?note it's mine ?>") opens nothing.
  void SkipDoctype() {
    int brackets = 0;
    for (at_ += 2; at_ < u_.size(); ++at_) {
      const uint32_t c = u_[at_];
      if (At("<!--")) {
        SkipMarkup("<!--", "-->");
        --at_;
      } else if (At("<?")) {
        SkipMarkup("<?", "?>");
        --at_;
      } else if (c == '"' || c == '\'') {
        ++at_;
        SkipTo(c);
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        ++at_;
        return;
      }
    }
  }

  std::string Name() {
    std::string name;
    while (at_ < u_.size() && !IsSpace(u_[at_]) && u_[at_] != '/' && u_[at_] != '>' &&
           u_[at_] != '=') {
      name += u_[at_] < 128 ? static_cast<char>(u_[at_]) : '?';
      ++at_;
    }
    return name;
  }

  // Reads the attributes up to the tag's end; whether the element is empty.
  bool Attributes(std::vector<AttributeSpan>& found) {
    for (;;) {
      SkipSpace();
      if (at_ >= u_.size()) return true;
      if (At("/>")) {
        at_ += 2;
        return true;
      }
      if (u_[at_] == '>') {
        ++at_;
        return false;
      }
      std::string name = Name();
      SkipSpace();
      if (!At("=")) {
        ++at_;  // not well-formed: the parser has the last word on it
        continue;
      }
      ++at_;
      SkipSpace();
      if (at_ >= u_.size()) return true;
      const uint32_t quote = u_[at_++];
      const size_t begin = at_;
      SkipTo(quote);
      found.push_back(AttributeSpan{std::move(name), ValueSpan{begin, at_}});
      if (at_ < u_.size()) ++at_;
    }
  }

  const std::vector<uint32_t>& u_;
  size_t at_ = 0;
};

}  // namespace

std::optional<ValueSpan> TagSpans::Find(const std::string& attribute) const {
  // The parser refuses a tag with an attribute twice, so the first is the one.
  for (const AttributeSpan& span : Attributes) {
    if (span.Name == attribute) return span.Value;
  }
  return std::nullopt;
}

std::vector<TagSpans> FindTagSpans(const std::vector<uint32_t>& units) {
  return TagFinder(units).Find();
}
