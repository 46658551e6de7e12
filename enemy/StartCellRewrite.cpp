#include "enemy/StartCellRewrite.h"

#include <algorithm>
#include <vector>

#include "base/Fault.h"
#include "base/Quote.h"
#include "enemy/XmlCodeUnits.h"
#include "enemy/XmlTagSpans.h"
#include "enemy/clsEnemy.h"
#include "platform/XmlDocument.h"

namespace {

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

namespace {

// The units of a value as text: ASCII as it is, any other character as '?'.
std::string TextOf(const XmlCodeUnits& units, const ValueSpan& span) {
  std::string text;
  for (size_t i = span.Begin; i < span.End; ++i) {
    text += units.Units[i] < 128 ? static_cast<char>(units.Units[i]) : '?';
  }
  return text;
}

bool SameUnits(const XmlCodeUnits& a, const ValueSpan& x, const XmlCodeUnits& b,
               const ValueSpan& y) {
  return std::equal(a.Units.begin() + static_cast<std::ptrdiff_t>(x.Begin),
                    a.Units.begin() + static_cast<std::ptrdiff_t>(x.End),
                    b.Units.begin() + static_cast<std::ptrdiff_t>(y.Begin),
                    b.Units.begin() + static_cast<std::ptrdiff_t>(y.End));
}

// The elements of a document in document order, as the parser read them.
void Elements(const XmlNode& node, std::vector<XmlNode>& out) {
  out.push_back(node);
  for (const XmlNode& child : node.ChildNodes()) {
    if (child.IsElement()) Elements(child, out);
  }
}

std::string Where(const ValueInFile& value, const std::string& attribute) {
  return attribute + " of <" + value.Element + ">";
}

// Whether the document read from after holds the values written and, everywhere else, what
// before holds; the reason when not.
std::optional<std::string> CheckRewrite(std::string_view before, std::string_view after,
                                        const std::string& label, const std::vector<TagSpans>& tags,
                                        const std::vector<AttributeValue>& values) {
  XmlDocument was, is;
  was.LoadBytes(before, label);
  is.LoadBytes(after, label);
  std::vector<XmlNode> old, now;
  Elements(was.FirstChild(), old);
  Elements(is.FirstChild(), now);
  // Elements from an entity's text have no tag of their own in the file.
  if (old.size() != tags.size() || now.size() != tags.size()) {
    return "the elements read from the file are not its tags one for one (elements of an "
           "entity, or tags the parser does not read), so its values cannot be rewritten";
  }
  for (size_t i = 0; i < tags.size(); ++i) {
    if (old[i].NodeName() != now[i].NodeName()) return "the file's elements change";
    for (const AttributeSpan& attribute : tags[i].Attributes) {
      std::optional<std::string> expected = old[i].GetNamedItem(attribute.Name);
      for (const AttributeValue& value : values) {
        if (static_cast<size_t>(value.Element) == i && value.Attribute == attribute.Name) {
          expected = value.Text;
        }
      }
      if (now[i].GetNamedItem(attribute.Name) != expected) {
        return attribute.Name + " of <" + tags[i].Name + "> reads back otherwise";
      }
    }
  }
  clsEnemy enemy;
  enemy.LoadEnemy(is, label);  // the definition still reads, or the fault says why not
  return std::nullopt;
}

}  // namespace

StartCellRewrite RewriteStartCell(std::string_view bytes, const std::string& label, Coord start) {
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) return Refused("the start is not saved: the file's encoding cannot be rewritten");
  const std::vector<TagSpans> tags = FindTagSpans(units->Units);
  // The last <properties> under the root sets the start: the last one read wins.
  const auto properties = std::find_if(tags.rbegin(), tags.rend(), [](const TagSpans& tag) {
    return tag.Depth == 1 && tag.Name == "properties";
  });
  if (properties == tags.rend()) {
    return Refused("the start is not saved: no <properties> in the file sets it");
  }
  const std::optional<ValueSpan> x = properties->Find("XValue");
  const std::optional<ValueSpan> y = properties->Find("YValue");
  for (const auto& [span, name] : {std::pair{x, "XValue"}, std::pair{y, "YValue"}}) {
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
  std::vector<std::pair<ValueSpan, int32_t>> edits{{*x, start.X}, {*y, start.Y}};
  std::sort(edits.begin(), edits.end(),
            [](const auto& a, const auto& b) { return a.first.Begin > b.first.Begin; });
  std::string out(bytes);
  for (const auto& [span, value] : edits) {
    const size_t from = units->ByteAt(span.Begin);
    out.replace(from, units->ByteAt(span.End) - from, units->Encode(std::to_string(value)));
  }
  const auto element = static_cast<int32_t>(tags.rend() - properties - 1);
  const std::vector<AttributeValue> values{{element, "XValue", std::to_string(start.X)},
                                           {element, "YValue", std::to_string(start.Y)}};
  try {
    // Every tag the rewrite found must be an element the parser read, so that no byte the
    // parser never saw is rewritten.
    if (const std::optional<std::string> why = CheckRewrite(bytes, out, label, tags, values)) {
      return Refused("the start is not saved: " + *why);
    }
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

std::optional<int32_t> StartElement(std::string_view bytes) {
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) return std::nullopt;
  const std::vector<TagSpans> tags = FindTagSpans(units->Units);
  for (size_t i = tags.size(); i-- > 0;) {
    if (tags[i].Depth == 1 && tags[i].Name == "properties") return static_cast<int32_t>(i);
  }
  return std::nullopt;
}

ValueInFile FindValue(std::string_view bytes, int32_t element, const std::string& attribute) {
  ValueInFile value;
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) {
    value.WhyNot = "the file's encoding cannot be rewritten";
    return value;
  }
  const std::vector<TagSpans> tags = FindTagSpans(units->Units);
  if (element < 0 || static_cast<size_t>(element) >= tags.size()) {
    value.WhyNot = "the file has no element number " + std::to_string(element);
    return value;
  }
  const TagSpans& tag = tags[static_cast<size_t>(element)];
  value.Element = tag.Name;
  for (int32_t up = tag.Parent; up >= 0; up = tags[static_cast<size_t>(up)].Parent) {
    value.Enclosing.push_back(tags[static_cast<size_t>(up)].Name);
  }
  value.SetsStart = tag.Depth == 1 && tag.Name == "properties" &&
                    std::none_of(tags.begin() + element + 1, tags.end(), [](const TagSpans& t) {
                      return t.Depth == 1 && t.Name == "properties";
                    });
  const std::optional<ValueSpan> span = tag.Find(attribute);
  if (!span) {
    value.WhyNot = "<" + tag.Name + "> has no " + attribute + " written in the file";
  } else if (!Plain(*units, *span)) {
    value.WhyNot = Where(value, attribute) + " comes from a reference";
  } else {
    value.Text = TextOf(*units, *span);
  }
  return value;
}

StartCellRewrite RewriteValues(std::string_view bytes, const std::string& label,
                               const std::vector<AttributeValue>& values) {
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) return Refused("the file's encoding cannot be rewritten");
  const std::vector<TagSpans> tags = FindTagSpans(units->Units);
  std::vector<std::pair<ValueSpan, const AttributeValue*>> edits;
  for (const AttributeValue& value : values) {
    const ValueInFile found = FindValue(bytes, value.Element, value.Attribute);
    if (!found.Text) return Refused(found.WhyNot);
    const bool ascii = std::all_of(value.Text.begin(), value.Text.end(), [](char c) {
      return c >= ' ' && c < 127 && c != '"' && c != '\'' && c != '&' && c != '<';
    });
    if (!ascii) return Refused(Quote(value.Text) + " is no value");
    edits.emplace_back(*tags[static_cast<size_t>(value.Element)].Find(value.Attribute), &value);
  }
  // From the last value back, so that the places of the earlier ones hold.
  std::sort(edits.begin(), edits.end(),
            [](const auto& a, const auto& b) { return a.first.Begin > b.first.Begin; });
  std::string out(bytes);
  for (const auto& [span, value] : edits) {
    const size_t from = units->ByteAt(span.Begin);
    out.replace(from, units->ByteAt(span.End) - from, units->Encode(value->Text));
  }
  try {
    if (const std::optional<std::string> why = CheckRewrite(bytes, out, label, tags, values)) {
      return Refused(*why);
    }
  } catch (const Fault& fault) {
    return Refused(fault.what());
  }
  return StartCellRewrite{std::move(out), ""};
}

std::optional<std::vector<AttributeValue>> ChangedValues(std::string_view before,
                                                         std::string_view after) {
  const std::optional<XmlCodeUnits> was = CodeUnitsOf(before), is = CodeUnitsOf(after);
  if (!was || !is) return std::nullopt;
  const std::vector<TagSpans> old = FindTagSpans(was->Units), now = FindTagSpans(is->Units);
  if (old.size() != now.size()) return std::nullopt;
  std::vector<AttributeValue> changed;
  for (size_t i = 0; i < old.size(); ++i) {
    const std::vector<AttributeSpan>& a = old[i].Attributes;
    const std::vector<AttributeSpan>& b = now[i].Attributes;
    if (old[i].Name != now[i].Name || a.size() != b.size()) return std::nullopt;
    for (size_t k = 0; k < a.size(); ++k) {
      if (a[k].Name != b[k].Name) return std::nullopt;
      if (!SameUnits(*was, a[k].Value, *is, b[k].Value)) {
        changed.push_back(
            AttributeValue{static_cast<int32_t>(i), b[k].Name, TextOf(*is, b[k].Value)});
      }
    }
  }
  return changed;
}
