#pragma once

#include <string>

#include "playfield/Level.h"

// What the start-up reading produced, with its warnings, as one line of JSON.
std::string DumpJson(const Level& level);
