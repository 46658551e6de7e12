#include "app/edit/ValueTurn.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Fault.h"
#include "enemy/Conversions.h"

namespace {

struct Range {
  int32_t Lowest, Highest;
};
using Choices = std::span<const std::string_view>;

constexpr std::array<std::string_view, 3> kDirections{"Left", "Right", "None"};
constexpr std::array<std::string_view, 2> kGravity{"True", "False"};
constexpr std::array<std::string_view, 2> kItems{"nextBlock", "None"};
constexpr std::array<std::string_view, 2> kOperands{"NotEqual", "None"};
constexpr std::array<std::string_view, 2> kTurns{"Reverse", "0"};

// A value the rules read: its element, the element it stands in (empty: the root), its
// attribute and how it turns.
struct Kind {
  std::string_view Element;
  std::string_view Within;
  std::string_view Attribute;
  std::variant<Range, Choices> Turns;
};

const std::array<Kind, 11> kKinds{{
    {"properties", "", "XValue", Range{1, 10}},
    {"properties", "", "YValue", Range{1, 10}},
    {"properties", "", "Direction", Choices(kDirections)},
    {"properties", "", "Gravity", Choices(kGravity)},
    {"animation", "", "frames", Range{2, 5}},
    {"animation", "", "delay", Range{1, INT16_MAX}},
    {"if", "nextBlock", "Item", Choices(kItems)},
    {"if", "nextBlock", "Operand", Choices(kOperands)},
    {"if", "nextBlock", "Value", Range{INT16_MIN, INT16_MAX}},
    {"setDirection", "if", "XValue", Choices(kTurns)},
    {"setDirection", "if", "YValue", Range{-1, 1}},
}};

// Whether value stands where the rules read kind: a section is a child of the root, an if a
// child of a nextBlock section, a command a child of such an if.
bool StandsAs(const ValueInFile& value, const Kind& kind) {
  static const std::vector<std::string_view> kSection{""}, kIf{"nextBlock", ""},
      kCommand{"if", "nextBlock", ""};
  const std::vector<std::string_view>& chain = kind.Within.empty()          ? kSection
                                               : kind.Within == "nextBlock" ? kIf
                                                                            : kCommand;
  if (value.Element != kind.Element || value.Enclosing.size() != chain.size()) return false;
  // The root's name is the designer's own.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    if (value.Enclosing[i] != chain[i]) return false;
  }
  return true;
}

int32_t Turned(int32_t value, int32_t steps, Range range) {
  if ((value > range.Highest && steps > 0) || (value < range.Lowest && steps < 0)) return value;
  const int64_t to = int64_t{value} + steps;
  return static_cast<int32_t>(std::clamp<int64_t>(to, range.Lowest, range.Highest));
}

std::string Turned(const std::string& word, int32_t steps, Choices choices) {
  const auto at = std::find(choices.begin(), choices.end(), word);
  const auto count = static_cast<int64_t>(choices.size());
  int64_t index = 0;
  if (at == choices.end()) {
    index = steps > 0 ? 0 : count - 1;
  } else {
    index = ((at - choices.begin() + int64_t{steps}) % count + count) % count;
  }
  return std::string(choices[static_cast<size_t>(index)]);
}

}  // namespace

int32_t TurnedStartValue(int32_t value, int32_t steps) {
  return Turned(value, steps, Range{1, 10});
}

TurnedValue TurnValueText(const ValueInFile& value, const std::string& attribute, int32_t steps) {
  if (value.Element.empty()) return {std::nullopt, value.WhyNot};
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const Kind& k) {
    return k.Attribute == attribute && StandsAs(value, k);
  });
  if (kind == kKinds.end()) {
    return {std::nullopt, attribute + " of <" + value.Element + "> is no value the rules read"};
  }
  if (!value.Text) return {std::nullopt, value.WhyNot};
  if (const auto* choices = std::get_if<Choices>(&kind->Turns)) {
    return {Turned(*value.Text, steps, *choices), ""};
  }
  int32_t number = 0;
  try {
    number = ToInt32(*value.Text);
  } catch (const Fault&) {
    number = 0;  // a text the rules never read as a number (setDirection's YValue) turns from 0
  }
  return {std::to_string(Turned(number, steps, std::get<Range>(kind->Turns))), ""};
}
