#include "enemy/SameElement.h"

#include <algorithm>
#include <vector>

#include "enemy/XmlCodeUnits.h"
#include "platform/XmlStartTags.h"

namespace {

// A definition's start tags with, for each element, the numbers of its children in order; the
// elements without a parent (the root) are the children of -1, kept last.
struct Tree {
  XmlCodeUnits Units;
  std::vector<XmlStartTag> Tags;
  std::vector<std::vector<int32_t>> Children;

  Tree(XmlCodeUnits units, std::string_view bytes)
      : Units(std::move(units)), Tags(FindStartTags(bytes)) {
    Children.resize(Tags.size() + 1);
    for (size_t i = 0; i < Tags.size(); ++i) {
      ChildrenOf(Tags[i].Parent).push_back(static_cast<int32_t>(i));
    }
  }
  std::vector<int32_t>& ChildrenOf(int32_t parent) {
    return Children[parent < 0 ? Tags.size() : static_cast<size_t>(parent)];
  }
  // The place of the element among its parent's children, counted from 0.
  size_t PlaceOf(int32_t element) {
    const std::vector<int32_t>& siblings = ChildrenOf(Tags[static_cast<size_t>(element)].Parent);
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), element) -
                               siblings.begin());
  }
};

// Whether the two start tags are written alike, unit for unit, whatever the files' encodings.
bool SameTag(const Tree& a, int32_t x, const Tree& b, int32_t y) {
  const auto units = [](const Tree& tree, int32_t tag) {
    const XmlStartTag& start = tree.Tags[static_cast<size_t>(tag)];
    const auto unit = [&tree](size_t byte) {
      return tree.Units.Units.begin() +
             static_cast<std::ptrdiff_t>((byte - tree.Units.Start) / tree.Units.Width);
    };
    return std::pair{unit(start.Begin), unit(start.End)};
  };
  const auto [s, e] = units(a, x);
  const auto [t, f] = units(b, y);
  return std::equal(s, e, t, f);
}

}  // namespace

SameElement FindSameElement(std::string_view before, int32_t element, std::string_view after) {
  std::optional<XmlCodeUnits> was = CodeUnitsOf(before), is = CodeUnitsOf(after);
  if (!was || !is) return SameElement{};
  Tree old(*std::move(was), before), now(*std::move(is), after);
  if (element < 0 || static_cast<size_t>(element) >= old.Tags.size()) return SameElement{};
  // The way down from the root to the element, as places among siblings.
  std::vector<int32_t> chain;
  for (int32_t up = element; up >= 0; up = old.Tags[static_cast<size_t>(up)].Parent) {
    chain.push_back(up);
  }
  std::reverse(chain.begin(), chain.end());
  int32_t at = -1;
  bool same = true;
  for (const int32_t step : chain) {
    const std::vector<int32_t>& children = now.ChildrenOf(at);
    const size_t place = old.PlaceOf(step);
    if (place >= children.size() || !SameTag(old, step, now, children[place])) {
      same = false;
      break;
    }
    at = children[place];
  }
  if (same) return SameElement{SameElement::Found::Same, at};
  for (size_t i = 0; i < now.Tags.size(); ++i) {
    if (SameTag(old, element, now, static_cast<int32_t>(i))) {
      return SameElement{SameElement::Found::Moved, 0};
    }
  }
  return SameElement{};
}
