// Feeds the editor's start-cell rewrite any definition file and any new start: the first two
// bytes are the new column and row (-128 to 127), the rest is plonket.xml. The rewrite either
// refuses with a reason, or its file reads with the real reader and gives the new start and
// every other field unchanged, differs from the input only between the quotes of the two
// values, and rewritten back to the old start gives the input's bytes (with the old start
// written as the rewrite writes numbers, which the input's own values may not be). Any other
// value of the file, chosen by the same two bytes, is rewritten as the editor turns one, and
// the elements of the file rewritten are the same elements as those of the input, but for the
// one whose tag changed and those inside it. The bytes recorded for a value are its text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Fault.h"
#include "enemy/SameElement.h"
#include "enemy/StartCellRewrite.h"
#include "enemy/XmlCodeUnits.h"
#include "enemy/clsEnemy.h"
#include "fuzz/FuzzFiles.h"
#include "platform/XmlStartTags.h"

namespace {

// The enemy the real reader makes of the bytes, read from a file as the program reads it.
clsEnemy Read(const std::string& bytes) {
  static const std::filesystem::path path = FuzzDirectory() / "plonket.xml";
  WriteFuzzFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  clsEnemy enemy;
  enemy.LoadEnemy(path.string());
  return enemy;
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

// Splits a changed stretch into the part up to its first quote, the part from its last quote
// on, and what lies between them, quotes included (empty when it holds no quote).
struct Split {
  std::string Before, Between, After;
};
Split AtQuotes(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && !IsQuote(text[first])) ++first;
  if (first == text.size()) return Split{text, "", ""};
  size_t last = text.size() - 1;
  while (!IsQuote(text[last])) --last;
  return Split{text.substr(0, first), text.substr(first, last + 1 - first), text.substr(last + 1)};
}

// Whether out differs from in only inside the two values: past the common beginning and end,
// what changed starts inside one value's quotes and ends inside the other's (or the same
// one's), and everything from the first's closing quote to the second's opening quote stays.
bool ChangedOnlyInTheValues(const std::string& in, const std::string& out) {
  if (in == out) return true;
  size_t begin = 0;
  while (begin < in.size() && begin < out.size() && in[begin] == out[begin]) ++begin;
  size_t end = 0;
  while (end < in.size() - begin && end < out.size() - begin &&
         in[in.size() - 1 - end] == out[out.size() - 1 - end]) {
    ++end;
  }
  const Split was = AtQuotes(in.substr(begin, in.size() - end - begin));
  const Split is = AtQuotes(out.substr(begin, out.size() - end - begin));
  if (was.Between != is.Between) return false;
  // Both ends of the change lie between quotes: a quote before it and one after it, with none
  // in between on either side.
  size_t open = begin;
  while (open > 0 && !IsQuote(in[open - 1])) --open;
  size_t close = in.size() - end;
  while (close < in.size() && !IsQuote(in[close])) ++close;
  return open > 0 && close < in.size();
}

// Whether the start tags' reading and the code units' surely see the file in the same encoding:
// UTF-8 when no declaration names another (which may be anything, UTF-16 under a name of its
// own among them); UTF-16 known to both by a byte-order mark or a first "<?" (text that only
// begins "<\0" is UTF-16 to the units alone).
bool SameEncoding(const std::string& in, const XmlCodeUnits& units) {
  if (units.Width == 1) return in.find("encoding") == std::string::npos;
  return units.Start == 2 || in.starts_with(std::string("<\0?\0", 4)) ||
         in.starts_with(std::string("\0<\0?", 4));
}

// The bytes the reader records for each value are the value as written: checked for the values
// whose characters every encoding the rewrite takes writes alike, as ASCII.
void PlacesHoldTheValues(const std::string& in, const XmlCodeUnits& units,
                         const std::vector<XmlStartTag>& tags) {
  if (!SameEncoding(in, units)) return;
  for (const XmlStartTag& tag : tags) {
    for (const XmlAttributeText& attribute : tag.Attributes) {
      const bool plain = std::all_of(attribute.Value.begin(), attribute.Value.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      });
      if (!plain) continue;
      Expect(attribute.ValueBegin <= attribute.ValueEnd && attribute.ValueEnd <= in.size() &&
                 in.compare(attribute.ValueBegin, attribute.ValueEnd - attribute.ValueBegin,
                            units.Encode(attribute.Value)) == 0,
             "the bytes recorded for a value are the value as written");
    }
  }
}

// Any value of the file, chosen by the two bytes, rewritten to "7": refused with a reason, or
// the file differs from the input only between that value's quotes, reads back with it and no
// other change, and takes its old text back to the input's bytes.
void RewriteAValue(const std::string& in, Coord choice) {
  const std::optional<XmlCodeUnits> units = CodeUnitsOf(in);
  if (!units) return;
  const std::vector<XmlStartTag> tags = FindStartTags(in);
  PlacesHoldTheValues(in, *units, tags);
  if (tags.empty()) return;
  const auto element = static_cast<int32_t>(static_cast<size_t>(choice.X & 0x7F) % tags.size());
  const std::vector<XmlAttributeText>& attributes = tags[static_cast<size_t>(element)].Attributes;
  if (attributes.empty()) return;
  const std::string attribute =
      attributes[static_cast<size_t>(choice.Y & 0x7F) % attributes.size()].Name;
  const ValueInFile old = FindValue(in, element, attribute);
  const StartCellRewrite rewrite = RewriteValues(in, "plonket.xml", {{element, attribute, "7"}});
  if (!rewrite.Bytes) {
    Expect(!rewrite.WhyNot.empty(), "a refused value says why");
    return;
  }
  const std::string& out = *rewrite.Bytes;
  // Everything before the value's first byte and after its last stays (its quotes included).
  const XmlAttributeText& written =
      *std::find_if(attributes.begin(), attributes.end(),
                    [&attribute](const XmlAttributeText& each) { return each.Name == attribute; });
  const size_t from = written.ValueBegin, tail = in.size() - written.ValueEnd;
  Expect(out.size() >= from + tail && out.compare(0, from, in, 0, from) == 0 &&
             out.compare(out.size() - tail, tail, in, in.size() - tail, tail) == 0 &&
             (tail > 0 && from > 0),
         "only the bytes between the value's quotes change");
  Expect(FindValue(out, element, attribute).Text == "7", "the value reads back as written");
  const std::optional<std::vector<AttributeValue>> changed = ChangedValues(in, out);
  Expect(changed &&
             (changed->empty() ||
              (changed->size() == 1 && (*changed)[0] == AttributeValue{element, attribute, "7"})),
         "no other value changes");
  // The elements after the rewrite are those of the input, each in its place, but for the one
  // whose tag changed and those inside it; a file holds each of its own elements.
  const int32_t other =
      static_cast<int32_t>(static_cast<size_t>(choice.X * 7 + choice.Y) % tags.size());
  for (const int32_t e : {element, tags[static_cast<size_t>(element)].Parent, other}) {
    if (e < 0) continue;
    bool inside = false;
    for (int32_t up = e; up >= 0; up = tags[static_cast<size_t>(up)].Parent) {
      inside = inside || up == element;
    }
    const SameElement itself = FindSameElement(in, e, in);
    Expect(itself.Where == SameElement::Found::Same && itself.Element == e,
           "a file holds each of its own elements where they are");
    const SameElement same = FindSameElement(in, e, out);
    const bool unchanged = !inside || *old.Text == "7";
    Expect(
        (same.Where == SameElement::Found::Same) == unchanged && (!unchanged || same.Element == e),
        "the elements of a rewritten file are the input's but the one rewritten");
  }
  const StartCellRewrite back =
      RewriteValues(out, "plonket.xml", {{element, attribute, *old.Text}});
  // A character beyond ASCII shows as '?' in the text, which then cannot give it back.
  if (back.Bytes && old.Text->find('?') == std::string::npos) {
    Expect(*back.Bytes == in, "the old value written back gives the input's bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Coord start{static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1])};
  const std::string in(reinterpret_cast<const char*>(data) + 2, size - 2);

  // A file that writes its start plainly always takes the new one, so that refusing is never
  // the easy way out.
  static const std::string plain =
      "<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>\n"
      "  <animation frames=\"3\" delay=\"5\"/>\n</plonket>\n";
  const StartCellRewrite plainly = RewriteStartCell(plain, "plonket.xml", start);
  Expect(plainly.Bytes && *plainly.Bytes == "<plonket>\n  <properties Gravity=\"True\" XValue=\"" +
                                                std::to_string(start.X) + "\" YValue=\"" +
                                                std::to_string(start.Y) +
                                                plain.substr(plain.find("\" Dir")),
         "a plain file takes any start");

  RewriteAValue(in, start);

  const StartCellRewrite rewrite = RewriteStartCell(in, "plonket.xml", start);
  if (!rewrite.Bytes) {
    Expect(!rewrite.WhyNot.empty(), "a refused save says why");
    return 0;
  }
  const std::string& out = *rewrite.Bytes;
  clsEnemy before;
  clsEnemy after;
  try {
    before = Read(in);
    after = Read(out);
  } catch (const Fault&) {
    Expect(false, "a rewritten start is only given for a file that reads, and it reads");
  }
  Expect(after.StartCell == start && after.Cell == start, "the file read gives the new start");
  Expect(SameButStart(before, after), "every other field of the file stays");
  Expect(ChangedOnlyInTheValues(in, out), "only the bytes between the values' quotes change");

  const StartCellRewrite back = RewriteStartCell(out, "plonket.xml", before.StartCell);
  const StartCellRewrite same = RewriteStartCell(in, "plonket.xml", before.StartCell);
  Expect(back.Bytes.has_value() && same.Bytes.has_value(), "the old start can be written back");
  Expect(*back.Bytes == *same.Bytes, "rewriting back gives the input's bytes");
  return 0;
}
