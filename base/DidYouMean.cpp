#include "base/DidYouMean.h"

#include <algorithm>
#include <vector>

#include "base/Ascii.h"

namespace {

constexpr size_t kMostEdits = 2;

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The optimal string alignment distance: inserts, deletes, replacements and swaps of two
// neighbouring letters, no letter being edited twice.
size_t EditDistance(std::string_view a, std::string_view b) {
  const size_t width = b.size() + 1;
  std::vector<size_t> d((a.size() + 1) * width);
  const auto at = [&](size_t i, size_t j) -> size_t& { return d[i * width + j]; };
  for (size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

}  // namespace

std::optional<std::string> DidYouMean(std::string_view word,
                                      std::span<const std::string_view> known) {
  if (std::find(known.begin(), known.end(), word) != known.end()) return std::nullopt;

  const std::string meant = AsciiLowerCase(TrimBlanks(word));
  std::optional<std::string_view> best;
  size_t bestDistance = kMostEdits + 1;
  for (std::string_view candidate : known) {
    const size_t distance = EditDistance(meant, AsciiLowerCase(candidate));
    // Short words are close to everything: more than half the letters must survive the edits.
    const bool keepsMost = 2 * distance < candidate.size() || distance == 0;
    if (keepsMost && distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  if (!best) return std::nullopt;
  return std::string(*best);
}

std::optional<std::string> DigitsMeant(std::string_view text) {
  std::string meant(TrimBlanks(text));
  bool swapped = false;
  for (char& c : meant) {
    const char digit = c == 'O' || c == 'o' ? '0' : c == 'l' || c == 'I' ? '1' : c;
    swapped = swapped || digit != c;
    c = digit;
  }
  // An optional sign, digits, and at most one point among them.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const size_t first = !meant.empty() && (meant[0] == '+' || meant[0] == '-') ? 1 : 0;
  const std::string_view number = std::string_view(meant).substr(first);
  const bool isNumber =
      std::any_of(number.begin(), number.end(), isDigit) &&
      std::count(number.begin(), number.end(), '.') <= 1 &&
      std::all_of(number.begin(), number.end(), [&](char c) { return isDigit(c) || c == '.'; });
  if (!swapped || !isNumber) return std::nullopt;
  return meant;
}
