#pragma once

#include <cstdint>

// A pair of 32-bit integers: X grows to the right, Y grows downwards.
struct Coord {
  int32_t X = 0;
  int32_t Y = 0;

  friend bool operator==(const Coord&, const Coord&) = default;
};
