#pragma once

#include <string>

#include "app/forecast/Forecast.h"
#include "playfield/Level.h"

// What the start-up reading produced, with its warnings, as one line of JSON; with a forecast,
// what the passes ahead will do as its "forecast" object.
std::string DumpJson(const Level& level, const Forecast* forecast = nullptr);
