#pragma once

#include <string>
#include <string_view>

// Puts text from a user's file into double quotes for a message: control characters and bytes
// that are not printable ASCII are written as \xNN, and long text is cut short with "...".
std::string Quote(std::string_view text);
