#pragma once

#include <array>
#include <span>
#include <string_view>

// The attributes the definition's reader reads of each element it reads attributes of; none
// for any other element. The rules read them by these exact names.
inline std::span<const std::string_view> AttributesRead(std::string_view element) {
  static constexpr std::array<std::string_view, 4> kProperties{"Gravity", "XValue", "YValue",
                                                               "Direction"};
  static constexpr std::array<std::string_view, 2> kAnimation{"frames", "delay"};
  static constexpr std::array<std::string_view, 3> kIf{"Item", "Operand", "Value"};
  static constexpr std::array<std::string_view, 2> kSetDirection{"XValue", "YValue"};
  if (element == "properties") return kProperties;
  if (element == "animation") return kAnimation;
  if (element == "if") return kIf;
  if (element == "setDirection") return kSetDirection;
  return {};
}
