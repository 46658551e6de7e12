#pragma once

#include <string>

#include "enemy/clsEnemy.h"
#include "playfield/Module1.h"

// What the start-up reading produced, as one line of JSON.
std::string DumpJson(const TileMap& map, const clsEnemy& enemy);
