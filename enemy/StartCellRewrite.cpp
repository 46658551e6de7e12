#include "enemy/StartCellRewrite.h"

#include <algorithm>
#include <vector>

#include "base/Fault.h"
#include "enemy/XmlCodeUnits.h"
#include "enemy/clsEnemy.h"
#include "platform/XmlDocument.h"

namespace {

// Where an attribute's value lies, in code units, between its quotes.
struct ValueSpan {
  size_t Begin = 0;
  size_t End = 0;
};

struct StartAttributes {
  std::optional<ValueSpan> X;
  std::optional<ValueSpan> Y;
};

bool IsSpace(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Finds the last <properties> child of the root in the units, by the markup alone: comments,
// processing instructions, CDATA and the DOCTYPE are passed over, elements counted in depth.
class PropertiesFinder {
 public:
  explicit PropertiesFinder(const std::vector<uint32_t>& units) : u_(units) {}

  std::optional<StartAttributes> Find() {
    std::optional<StartAttributes> last;
    int depth = 0;
    while (SkipTo('<')) {
      if (At("<!--")) {
        SkipPast("-->");
      } else if (At("<?")) {
        SkipPast("?>");
      } else if (At("<![CDATA[")) {
        SkipPast("]]>");
      } else if (At("<!")) {
        SkipDoctype();
      } else if (At("</")) {
        --depth;
        SkipPast(">");
      } else {
        ++at_;
        const std::string name = Name();
        StartAttributes attributes;
        const bool empty = Attributes(attributes);
        if (depth == 1 && name == "properties") last = attributes;
        if (!empty) ++depth;
      }
    }
    return last;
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
        SkipPast("-->");
        --at_;
      } else if (At("<?")) {
        SkipPast("?>");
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
  bool Attributes(StartAttributes& found) {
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
      const std::string name = Name();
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
      const ValueSpan span{begin, at_};
      if (at_ < u_.size()) ++at_;
      if (name == "XValue") found.X = span;
      if (name == "YValue") found.Y = span;
    }
  }

  const std::vector<uint32_t>& u_;
  size_t at_ = 0;
};

bool SameParams(const std::optional<ParamList>& a, const std::optional<ParamList>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->Count() != b->Count()) return false;
  for (int32_t i = 1; i <= a->Count(); ++i) {
    if ((*a)[i] != (*b)[i]) return false;
  }
  return true;
}

// Whether two enemies read from definitions agree in all but the start cell.
bool SameButStart(const clsEnemy& a, const clsEnemy& b) {
  if (a.Gravity != b.Gravity || a.StartDirection != b.StartDirection ||
      a.FrameCount != b.FrameCount || a.FrameDelay != b.FrameDelay ||
      a.Script.size() != b.Script.size()) {
    return false;
  }
  for (size_t i = 0; i < a.Script.size(); ++i) {
    if (a.Script[i].Name != b.Script[i].Name || !SameParams(a.Script[i].Params, b.Script[i].Params))
      return false;
  }
  return true;
}

clsEnemy Read(std::string_view bytes, const std::string& label) {
  XmlDocument document;
  document.LoadBytes(bytes, label);
  clsEnemy enemy;
  enemy.LoadEnemy(document, label);
  return enemy;
}

StartCellRewrite Refused(const std::string& why) {
  return StartCellRewrite{std::nullopt, why};
}

// Whether the value between the quotes is written out plainly, with no reference in it.
bool Plain(const XmlCodeUnits& units, const ValueSpan& span) {
  return std::none_of(units.Units.begin() + static_cast<std::ptrdiff_t>(span.Begin),
                      units.Units.begin() + static_cast<std::ptrdiff_t>(span.End),
                      [](uint32_t c) { return c == '&' || c == '<'; });
}

}  // namespace

StartCellRewrite RewriteStartCell(std::string_view bytes, const std::string& label, Coord start) {
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) return Refused("the start is not saved: the file's encoding cannot be rewritten");
  const std::optional<StartAttributes> found = PropertiesFinder(units->Units).Find();
  if (!found) return Refused("the start is not saved: no <properties> in the file sets it");
  for (const auto& [span, name] : {std::pair{found->X, "XValue"}, std::pair{found->Y, "YValue"}}) {
    if (!span) {
      return Refused(std::string("the start is not saved: <properties> has no ") + name +
                     " written in the file");
    }
    if (!Plain(*units, *span)) {
      return Refused(std::string("the start is not saved: ") + name +
                     " of <properties> comes from a reference");
    }
  }
  // The two values are replaced from the later one back, so the earlier one's place holds.
  std::vector<std::pair<ValueSpan, int32_t>> edits{{*found->X, start.X}, {*found->Y, start.Y}};
  std::sort(edits.begin(), edits.end(),
            [](const auto& a, const auto& b) { return a.first.Begin > b.first.Begin; });
  std::string out(bytes);
  for (const auto& [span, value] : edits) {
    const size_t from = units->ByteAt(span.Begin);
    out.replace(from, units->ByteAt(span.End) - from, units->Encode(std::to_string(value)));
  }
  try {
    const clsEnemy before = Read(bytes, label);
    const clsEnemy after = Read(out, label);
    if (after.StartCell != start || !SameButStart(before, after)) {
      return Refused("the start is not saved: the file sets it in a way that cannot be rewritten");
    }
  } catch (const Fault& fault) {
    return Refused(std::string("the start is not saved: ") + fault.what());
  }
  return StartCellRewrite{std::move(out), ""};
}
