#pragma once

#include <vector>

#include "app/forecast/ExactForecast.h"
#include "base/Warning.h"
#include "playfield/Level.h"

// The likely mistakes the whole future of level shows, each at the place in its files where the
// cause is written and with the pass it first happens: the landed enemy drawn inside a block
// and walking through it, or walking over an empty cell without falling (at the map's number of
// that cell); an if whose commands never run (at the if); and an enemy that never turns though
// its script can turn it (at the first "Reverse"). The map's come first, each file's in file
// order. future is the forecast of level from its start.
std::vector<Warning> FutureWarnings(const ExactForecast& future, const Level& level);
