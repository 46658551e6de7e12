#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The known word that word was most likely meant to be: one that differs from it only in
// letter case and surrounding blanks, or also by one or two edits (a letter inserted, deleted,
// replaced, or swapped with its neighbour) that are fewer than half the known word's letters, so
// "of" suggests nothing for "if" nor "Lt" for "Left". Nothing when word is exactly a known word
// or plainly a different one. The closest wins; of equally close ones the first in known.
std::optional<std::string> DidYouMean(std::string_view word,
                                      std::span<const std::string_view> known);

// A number as it was likely meant when it is written with letters that look like digits, O
// (or o) for 0 and l (or I) for 1: "1O" gives "10", "l.5" gives "1.5". Nothing when no such
// letter is in it or the text is no number even with them replaced.
std::optional<std::string> DigitsMeant(std::string_view text);
