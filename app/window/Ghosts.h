#pragma once

#include <optional>
#include <vector>

#include "app/forecast/ForecastPath.h"
#include "app/window/LiveState.h"

// The ghosts O shows: the enemy's box at every pass that is a multiple of the state's spacing,
// from the trail (the passes up to the one shown) and then from the forecast (the passes after
// it), in pass order; of a run that repeats a round for ever, one round ahead. A place already
// shown is not shown again, in whatever frame.
std::vector<EnemyBox> GhostsOf(const LiveState& state);

// The enemy where it stands on its start, when the window shows it there: before the first
// pass, where the playfield shows the blocks alone, with the overlay, the ghosts or the editor.
std::optional<EnemyBox> StartShown(const LiveState& state);
