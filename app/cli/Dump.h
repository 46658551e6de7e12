#pragma once

#include <string>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "playfield/Level.h"

// What the start-up reading produced, with its warnings, as one line of JSON; with a forecast,
// what the passes ahead will do as its "forecast" object, and with an exact one, the whole
// future there.
std::string DumpJson(const Level& level, const Forecast* forecast = nullptr,
                     const ExactForecast* exact = nullptr);
