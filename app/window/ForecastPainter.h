#pragma once

#include <cstdint>

#include "app/forecast/ForecastPath.h"
#include "platform/Layer.h"

// Draws the enemy's future over the playfield, at the window's scale: the path as a thin line
// in a colour of its own (the trail of the past has another), a small mark where the script
// turns the enemy, where it starts to fall and where it lands, a cross where the run stops
// with a fault, and a mark at the edge where the enemy first walks out of sight; under the
// path, the round a run that never stops repeats, once, in a colour of its own.
void PaintForecast(Layer& layer, const ForecastPath& ahead, int32_t scale);
