/*
 * Turns attribute text into a bool or a range-checked integer, throwing a Fault for text that does
 * not fit. The text is split into a sign, whole digits and fraction digits without floating point,
 * so an exact half is recognised exactly. The integer conversions then round and check the range,
 * while the boolean one looks for a nonzero digit.
 */
#include "enemy/Conversions.h"

#include <optional>
#include <string>

#include "base/Ascii.h"
#include "base/Fault.h"

namespace {

// A number as written: its sign, its whole part and its fraction's digits.
struct Decimal {
  bool Negative = false;
  // Both views point into the parsed text and are valid only while it lives.
  std::string_view Whole;
  std::string_view Fraction;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Cuts the leading digits off the caller's view; the result is empty when there are none.
std::string_view TakeDigits(std::string_view& text) {
  size_t length = 0;
  while (length < text.size() && IsDigit(text[length])) ++length;
  const std::string_view digits = text.substr(0, length);
  text.remove_prefix(length);
  return digits;
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
  text = Trim(text);
  Decimal number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    number.Negative = text.front() == '-';
    text.remove_prefix(1);
  }
  number.Whole = TakeDigits(text);
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    number.Fraction = TakeDigits(text);
  }
  // Leftover text is refused, as in "1e3" or "- 5"; "5." and ".5" pass, a lone "." or sign does
  // not.
  if (!text.empty() || (number.Whole.empty() && number.Fraction.empty())) return std::nullopt;
  return number;
}

// Rounds to the nearest integer, an exact half to the even one, and checks the range.
int64_t RoundInRange(const Decimal& number, int64_t lowest, int64_t highest) {
  constexpr int64_t kTooBig = int64_t{1} << 40;  // far outside any target type
  int64_t magnitude = 0;
  for (char digit : number.Whole) {
    magnitude = magnitude * 10 + (digit - '0');
    // Capping after each digit keeps the next step within 64 bits, however long the number.
    if (magnitude > kTooBig) magnitude = kTooBig;
  }
  const std::string_view fraction = number.Fraction;
  if (!fraction.empty()) {
    const bool pastHalf = fraction.find_first_not_of('0', 1) != std::string_view::npos;
    // 2.50 stays 2, but 2.51 has a nonzero digit after the 5 and becomes 3.
    if (fraction[0] > '5' || (fraction[0] == '5' && (pastHalf || magnitude % 2 == 1))) ++magnitude;
  }
  const int64_t value = number.Negative ? -magnitude : magnitude;
  // Checked after rounding: for 16 bits, 32767.4 passes as 32767 and 32767.5 is refused as 32768.
  if (value < lowest || value > highest) {
    throw Fault("outside " + std::to_string(lowest) + ".." + std::to_string(highest));
  }
  return value;
}

int64_t ToInteger(std::string_view text, int64_t lowest, int64_t highest) {
  const std::optional<Decimal> number = ParseDecimal(text);
  if (!number) throw Fault("not a number");
  return RoundInRange(*number, lowest, highest);
}

}  // namespace

bool ToBoolean(std::string_view text) {
  const std::string word = AsciiLowerCase(Trim(text));
  if (word == "true") return true;
  if (word == "false") return false;
  const std::optional<Decimal> number = ParseDecimal(text);
  if (!number) throw Fault("not True, False or a number");
  const auto nonZero = [](std::string_view digits) {
    return digits.find_first_not_of('0') != std::string_view::npos;
  };
  // Nothing is rounded here, so 0.4 is True; the sign is ignored, so -0 is False.
  return nonZero(number->Whole) || nonZero(number->Fraction);
}

int32_t ToInt32(std::string_view text) {
  return static_cast<int32_t>(ToInteger(text, INT32_MIN, INT32_MAX));
}

int16_t ToInt16(std::string_view text) {
  return static_cast<int16_t>(ToInteger(text, INT16_MIN, INT16_MAX));
}
