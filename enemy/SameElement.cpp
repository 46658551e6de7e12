#include "enemy/SameElement.h"

#include <algorithm>
#include <vector>

#include "enemy/XmlCodeUnits.h"
#include "enemy/XmlTagSpans.h"

namespace {

// A definition's start tags with, for each element, the numbers of its children in order; the
// elements without a parent (the root) are the children of -1, kept last.
struct Tree {
  XmlCodeUnits Units;
  std::vector<TagSpans> Tags;
  std::vector<std::vector<int32_t>> Children;

  explicit Tree(XmlCodeUnits units) : Units(std::move(units)), Tags(FindTagSpans(Units.Units)) {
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

bool SameTag(const Tree& a, int32_t x, const Tree& b, int32_t y) {
  const ValueSpan& s = a.Tags[static_cast<size_t>(x)].Tag;
  const ValueSpan& t = b.Tags[static_cast<size_t>(y)].Tag;
  return std::equal(a.Units.Units.begin() + static_cast<std::ptrdiff_t>(s.Begin),
                    a.Units.Units.begin() + static_cast<std::ptrdiff_t>(s.End),
                    b.Units.Units.begin() + static_cast<std::ptrdiff_t>(t.Begin),
                    b.Units.Units.begin() + static_cast<std::ptrdiff_t>(t.End));
}

}  // namespace

SameElement FindSameElement(std::string_view before, int32_t element, std::string_view after) {
  std::optional<XmlCodeUnits> was = CodeUnitsOf(before), is = CodeUnitsOf(after);
  if (!was || !is) return SameElement{};
  Tree old(*std::move(was)), now(*std::move(is));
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
