#pragma once

#include <string>
#include <string_view>

// The text with A-Z turned into a-z and every other byte kept: the letter case rules of the
// definition file's words and script commands are those of plain English letters.
inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}
