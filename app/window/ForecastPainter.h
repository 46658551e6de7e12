#pragma once

#include <cstdint>

#include "app/forecast/ForecastPath.h"
#include "platform/Layer.h"

// Draws the enemy's future over the playfield at the window's scale: the path, a mark at each
// turn, fall, landing, fault and first walk out of sight, and under it the round that repeats.
void PaintForecast(Layer& layer, const ForecastPath& ahead, int32_t scale);
