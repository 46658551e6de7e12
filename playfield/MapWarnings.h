#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Warning.h"

// The likely mistakes in the bytes of a map file, read with the reader's own separators
// (IsMapSeparator), every other run of bytes counting as one number; what the reader
// itself refuses is left to it. Laid out in lines (more than one line holds numbers and one
// holds several), a line of more or fewer than ten numbers shifts every later cell. Fewer than
// a hundred numbers leave the last cells empty; an empty file is warned about too, since its
// enemy has no floor at all. Warnings come in file order and name file.
std::vector<Warning> MapWarnings(std::string_view text, const std::string& file);
