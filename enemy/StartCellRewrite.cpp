#include "enemy/StartCellRewrite.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Fault.h"
#include "base/Quote.h"
#include "enemy/XmlCodeUnits.h"
#include "enemy/clsEnemy.h"
#include "platform/XmlDocument.h"
#include "platform/XmlStartTags.h"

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

}  // namespace

bool SameButStart(const clsEnemy& a, const clsEnemy& b) {
  if (a.Direction != b.Direction || a.Offset != b.Offset || a.StartDirection != b.StartDirection ||
      a.FrameCount != b.FrameCount || a.FrameDelay != b.FrameDelay ||
      a.CurrentFrame != b.CurrentFrame || a.FrameTick != b.FrameTick || a.Gravity != b.Gravity ||
      a.Script.size() != b.Script.size()) {
    return false;
  }
  for (size_t i = 0; i < a.Script.size(); ++i) {
    const ScriptEntry &x = a.Script[i], &y = b.Script[i];
    if (x.Name != y.Name || x.Tag != y.Tag || !SameParams(x.Params, y.Params)) return false;
  }
  return true;
}

namespace {

StartCellRewrite Refused(const std::string& why) {
  return StartCellRewrite{std::nullopt, why};
}

// A definition read for a rewrite: its document, with the record of where each value stands
// that the reader made as it read, and the file's code units, in which new text is written.
struct ReadFile {
  XmlDocument Document;
  XmlCodeUnits Units;
  const std::vector<XmlStartTag>& Tags() const { return Document.StartTags(); }
};

// Where a value's bytes lie in the file's code units.
struct UnitSpan {
  size_t Begin = 0;
  size_t End = 0;
};
UnitSpan UnitsOf(const XmlCodeUnits& units, const XmlAttributeText& attribute) {
  return UnitSpan{(attribute.ValueBegin - units.Start) / units.Width,
                  (attribute.ValueEnd - units.Start) / units.Width};
}

// Whether the value between the quotes is written out plainly, with no reference in it.
bool Plain(const XmlAttributeText& attribute) {
  return attribute.Value.find_first_of("&<") == std::string::npos;
}

// The units of a value as text: ASCII as it is, any other unit as '?'.
std::string TextOf(const XmlCodeUnits& units, const XmlAttributeText& attribute) {
  const UnitSpan span = UnitsOf(units, attribute);
  std::string text;
  for (size_t i = span.Begin; i < span.End && i < units.Units.size(); ++i) {
    text += units.Units[i] < 128 ? static_cast<char>(units.Units[i]) : '?';
  }
  return text;
}

bool SameUnits(const XmlCodeUnits& a, const XmlAttributeText& x, const XmlCodeUnits& b,
               const XmlAttributeText& y) {
  const UnitSpan s = UnitsOf(a, x), t = UnitsOf(b, y);
  return std::equal(a.Units.begin() + static_cast<std::ptrdiff_t>(s.Begin),
                    a.Units.begin() + static_cast<std::ptrdiff_t>(s.End),
                    b.Units.begin() + static_cast<std::ptrdiff_t>(t.Begin),
                    b.Units.begin() + static_cast<std::ptrdiff_t>(t.End));
}

// A tag's name as its code units spell it: ASCII as it is, any other unit as '?'.
std::string NameOf(const XmlCodeUnits& units, const XmlStartTag& tag) {
  std::string name;
  for (size_t i = (tag.Begin - units.Start) / units.Width + 1; i < units.Units.size(); ++i) {
    const uint32_t c = units.Units[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '=') break;
    name += c < 128 ? static_cast<char>(c) : '?';
  }
  return name;
}

const XmlAttributeText* Written(const XmlStartTag& tag, const std::string& name) {
  // The parser refuses a tag with an attribute twice, so the first is the one.
  for (const XmlAttributeText& attribute : tag.Attributes) {
    if (attribute.Name == name) return &attribute;
  }
  return nullptr;
}

// Writes each value's new text over its old between the quotes, from the last value back, so
// that the places of the earlier ones hold.
std::string Rewritten(std::string_view bytes, const XmlCodeUnits& units,
                      std::vector<std::pair<const XmlAttributeText*, std::string>> edits) {
  std::sort(edits.begin(), edits.end(),
            [](const auto& a, const auto& b) { return a.first->ValueBegin > b.first->ValueBegin; });
  std::string out(bytes);
  for (const auto& [attribute, text] : edits) {
    out.replace(attribute->ValueBegin, attribute->ValueEnd - attribute->ValueBegin,
                units.Encode(text));
  }
  return out;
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
// the file read before holds; the reason when not.
std::optional<std::string> CheckRewrite(const ReadFile& before, const XmlDocument& is,
                                        const std::string& label,
                                        const std::vector<AttributeValue>& values) {
  const std::vector<XmlStartTag>& tags = before.Tags();
  std::vector<XmlNode> old, now;
  Elements(before.Document.FirstChild(), old);
  Elements(is.FirstChild(), now);
  // Elements from an entity's text have no tag of their own in the file.
  if (old.size() != tags.size() || now.size() != tags.size()) {
    return "the elements read from the file are not its tags one for one (elements of an "
           "entity, or tags the parser does not read), so its values cannot be rewritten";
  }
  for (size_t i = 0; i < tags.size(); ++i) {
    if (old[i].NodeName() != now[i].NodeName()) return "the file's elements change";
    for (const XmlAttributeText& attribute : tags[i].Attributes) {
      std::optional<std::string> expected = old[i].GetNamedItem(attribute.Name);
      for (const AttributeValue& value : values) {
        if (static_cast<size_t>(value.Element) == i && value.Attribute == attribute.Name) {
          expected = value.Text;
        }
      }
      if (now[i].GetNamedItem(attribute.Name) != expected) {
        return attribute.Name + " of <" + NameOf(before.Units, tags[i]) + "> reads back otherwise";
      }
    }
  }
  clsEnemy enemy;
  enemy.LoadEnemy(is, label);  // the definition still reads, or the fault says why not
  return std::nullopt;
}

// Reads the file for a rewrite; nothing when its encoding cannot be rewritten. A file that does
// not read is a fault.
std::unique_ptr<ReadFile> ReadForRewrite(std::string_view bytes, const std::string& label) {
  std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) return nullptr;
  auto read = std::make_unique<ReadFile>();
  read->Units = *std::move(units);
  read->Document.LoadBytes(bytes, label);
  return read;
}

// Where the value stands, from the start tags found as the file was read.
ValueInFile FindValueIn(const std::vector<XmlStartTag>& tags, const XmlCodeUnits& units,
                        int32_t element, const std::string& attribute) {
  ValueInFile value;
  if (element < 0 || static_cast<size_t>(element) >= tags.size()) {
    value.WhyNot = "the file has no element number " + std::to_string(element);
    return value;
  }
  const XmlStartTag& tag = tags[static_cast<size_t>(element)];
  value.Element = NameOf(units, tag);
  for (int32_t up = tag.Parent; up >= 0; up = tags[static_cast<size_t>(up)].Parent) {
    value.Enclosing.push_back(NameOf(units, tags[static_cast<size_t>(up)]));
  }
  value.SetsStart =
      tag.Depth == 1 && tag.Name == "properties" && LastSection(tags, "properties") == element;
  const XmlAttributeText* written = Written(tag, attribute);
  if (!written) {
    value.WhyNot = "<" + value.Element + "> has no " + attribute + " written in the file";
  } else if (!Plain(*written)) {
    value.WhyNot = Where(value, attribute) + " comes from a reference";
  } else {
    value.Text = TextOf(units, *written);
  }
  return value;
}

}  // namespace

StartCellRewrite RewriteStartCell(std::string_view bytes, const std::string& label, Coord start) {
  try {
    const std::unique_ptr<ReadFile> read = ReadForRewrite(bytes, label);
    if (!read) return Refused("the start is not saved: the file's encoding cannot be rewritten");
    // The last <properties> under the root sets the start: the last one read wins.
    const int32_t element = LastSection(read->Tags(), "properties");
    if (element < 0) return Refused("the start is not saved: no <properties> in the file sets it");
    const XmlStartTag& properties = read->Tags()[static_cast<size_t>(element)];
    const XmlAttributeText* x = Written(properties, "XValue");
    const XmlAttributeText* y = Written(properties, "YValue");
    for (const auto& [attribute, name] : {std::pair{x, "XValue"}, std::pair{y, "YValue"}}) {
      if (!attribute) {
        return Refused(std::string("the start is not saved: <properties> has no ") + name +
                       " written in the file");
      }
      if (!Plain(*attribute)) {
        return Refused(std::string("the start is not saved: ") + name +
                       " of <properties> comes from a reference");
      }
    }
    const std::string out =
        Rewritten(bytes, read->Units, {{x, std::to_string(start.X)}, {y, std::to_string(start.Y)}});
    const std::vector<AttributeValue> values{{element, "XValue", std::to_string(start.X)},
                                             {element, "YValue", std::to_string(start.Y)}};
    // Every tag the rewrite found must be an element the parser read, so that no byte the
    // parser never saw is rewritten.
    XmlDocument is;
    is.LoadBytes(out, label);
    if (const std::optional<std::string> why = CheckRewrite(*read, is, label, values)) {
      return Refused("the start is not saved: " + *why);
    }
    clsEnemy before, after;
    before.LoadEnemy(read->Document, label);
    after.LoadEnemy(is, label);
    if (after.StartCell != start || !SameButStart(before, after)) {
      return Refused("the start is not saved: the file sets it in a way that cannot be rewritten");
    }
    return StartCellRewrite{out, ""};
  } catch (const Fault& fault) {
    return Refused(std::string("the start is not saved: ") + fault.what());
  }
}

std::optional<int32_t> StartElement(std::string_view bytes) {
  if (!CodeUnitsOf(bytes)) return std::nullopt;
  const int32_t element = LastSection(FindStartTags(bytes), "properties");
  if (element < 0) return std::nullopt;
  return element;
}

ValueInFile FindValue(std::string_view bytes, int32_t element, const std::string& attribute) {
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(bytes);
  if (!units) {
    ValueInFile value;
    value.WhyNot = "the file's encoding cannot be rewritten";
    return value;
  }
  return FindValueIn(FindStartTags(bytes), *units, element, attribute);
}

StartCellRewrite RewriteValues(std::string_view bytes, const std::string& label,
                               const std::vector<AttributeValue>& values) {
  try {
    const std::unique_ptr<ReadFile> read = ReadForRewrite(bytes, label);
    if (!read) return Refused("the file's encoding cannot be rewritten");
    std::vector<std::pair<const XmlAttributeText*, std::string>> edits;
    for (const AttributeValue& value : values) {
      const ValueInFile found =
          FindValueIn(read->Tags(), read->Units, value.Element, value.Attribute);
      if (!found.Text) return Refused(found.WhyNot);
      const bool ascii = std::all_of(value.Text.begin(), value.Text.end(), [](char c) {
        return c >= ' ' && c < 127 && c != '"' && c != '\'' && c != '&' && c != '<';
      });
      if (!ascii) return Refused(Quote(value.Text) + " is no value");
      edits.emplace_back(Written(read->Tags()[static_cast<size_t>(value.Element)], value.Attribute),
                         value.Text);
    }
    std::string out = Rewritten(bytes, read->Units, std::move(edits));
    XmlDocument is;
    is.LoadBytes(out, label);
    if (const std::optional<std::string> why = CheckRewrite(*read, is, label, values)) {
      return Refused(*why);
    }
    return StartCellRewrite{std::move(out), ""};
  } catch (const Fault& fault) {
    return Refused(fault.what());
  }
}

std::optional<std::vector<AttributeValue>> ChangedValues(std::string_view before,
                                                         std::string_view after) {
  const std::optional<XmlCodeUnits> was = CodeUnitsOf(before), is = CodeUnitsOf(after);
  if (!was || !is) return std::nullopt;
  const std::vector<XmlStartTag> old = FindStartTags(before), now = FindStartTags(after);
  if (old.size() != now.size()) return std::nullopt;
  std::vector<AttributeValue> changed;
  for (size_t i = 0; i < old.size(); ++i) {
    const std::vector<XmlAttributeText>& a = old[i].Attributes;
    const std::vector<XmlAttributeText>& b = now[i].Attributes;
    if (old[i].Name != now[i].Name || a.size() != b.size()) return std::nullopt;
    for (size_t k = 0; k < a.size(); ++k) {
      if (a[k].Name != b[k].Name) return std::nullopt;
      if (!SameUnits(*was, a[k], *is, b[k])) {
        changed.push_back(AttributeValue{static_cast<int32_t>(i), b[k].Name, TextOf(*is, b[k])});
      }
    }
  }
  return changed;
}
