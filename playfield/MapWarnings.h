#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Warning.h"

// The likely mistakes in the bytes of a map file, in file order, each naming file; what the
// reader refuses is left to it. Numbers are split as the reader splits them (IsMapSeparator),
// any other run of bytes counting as one. In a file laid out in lines (several lines hold
// numbers, one of them several), a line of more or fewer than ten numbers shifts every later
// cell; fewer than a hundred numbers leave the last cells empty; an empty file leaves the enemy
// no floor at all.
std::vector<Warning> MapWarnings(std::string_view text, const std::string& file);
