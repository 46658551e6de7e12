#pragma once

#include <string>
#include <string_view>

// Puts text from a user's file into double quotes for a message: control characters and bytes
// that are not printable ASCII are written as \xNN, and long text is cut short with "...".
std::string Quote(std::string_view text);

// A word as it would be typed again in a shell: in single quotes when it holds anything but
// letters, digits and the usual marks of a path.
std::string ShellWord(const std::string& word);
