#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The enemy's state after one completed pass, as one row of the trace holds it.
struct TraceRow {
  int64_t Pass = 0;
  int32_t CellX = 0, CellY = 0, OffsetX = 0, OffsetY = 0, DirectionX = 0, DirectionY = 0, X = 0,
          Y = 0;
  int32_t Frame = 0;
  friend bool operator==(const TraceRow&, const TraceRow&) = default;
};

// How many columns a trace row has.
inline constexpr size_t kTraceColumnCount = 10;

// The trace's column names in the order the header and every row give them.
inline constexpr std::array<std::string_view, kTraceColumnCount> kTraceColumns = {
    "pass",        "cell_x",      "cell_y", "offset_x", "offset_y",
    "direction_x", "direction_y", "x",      "y",        "frame"};

// The longest row: a 64-bit pass number and nine 32-bit fields at their most negative, nine
// commas and the line end.
inline constexpr size_t kTraceRowMaxBytes = 20 + 9 * 11 + 9 + 1;

// The row's values in column order (the order of kTraceColumns), widened to 64 bits.
constexpr std::array<int64_t, kTraceColumnCount> TraceValues(const TraceRow& row) {
  return {row.Pass,       row.CellX,      row.CellY, row.OffsetX, row.OffsetY,
          row.DirectionX, row.DirectionY, row.X,     row.Y,       row.Frame};
}

// The row holding the given values in column order; every value after pass must fit 32 bits.
constexpr TraceRow TraceRowOf(const std::array<int64_t, kTraceColumnCount>& v) {
  auto narrow = [](int64_t value) { return static_cast<int32_t>(value); };
  return TraceRow{v[0],         narrow(v[1]), narrow(v[2]), narrow(v[3]), narrow(v[4]),
                  narrow(v[5]), narrow(v[6]), narrow(v[7]), narrow(v[8]), narrow(v[9])};
}

// The header line of a trace, without its line end: the column names joined by commas.
std::string TraceHeader();
