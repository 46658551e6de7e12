#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/lsp/LevelNotes.h"

// The edit that a message's "did you mean ...?" asks for, in the text of the file the message
// is about, at the element or number at line and column (as the message gives them, from 1):
// an element's name in its start tag and its end tag (<propertes> to <properties>), an
// attribute's value (Lfet to Left), or a number of the map (1O to 10). Nothing when the
// message suggests nothing, or the text at that place is not what the message names.
std::optional<QuickFix> FixOf(std::string_view message, std::string_view text, int32_t line,
                              int32_t column);
