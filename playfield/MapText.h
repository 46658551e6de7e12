#pragma once

#include <string>
#include <string_view>

#include "enemy/TileMap.h"

// The usual layout of map.txt: ten lines of ten comma-separated numbers, row 1 first, each
// line ended by a line feed.
std::string UsualMapText(const TileMap& map);

// Whether text, as read from map.txt, is already in the usual layout: a save would then write
// the same bytes for the same map.
bool InUsualLayout(std::string_view text, const std::string& label);
