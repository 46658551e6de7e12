#pragma once

#include <cstdint>

// The colours of the marks the overlay draws over the playfield (0xAARRGGBB), in one place so
// that the panel's legend shows each mark in its own colour.
inline constexpr uint32_t kTrailColour = 0xC0FFE040;        // the passes just gone
inline constexpr uint32_t kPathColour = 0xFF30E0FF;         // the forecast path ahead
inline constexpr uint32_t kRoundColour = 0xFF3080FF;        // the round a run repeats for ever
inline constexpr uint32_t kTurnColour = 0xFFFF40FF;         // where the enemy turns around
inline constexpr uint32_t kFallColour = 0xFFFF9020;         // where it starts to fall
inline constexpr uint32_t kLandingColour = 0xFF40FF60;      // where it lands
inline constexpr uint32_t kStopColour = 0xFFFF2020;         // where the run stops with a fault
inline constexpr uint32_t kOutOfSightColour = 0xFFFFFF40;   // where it walks out of sight
inline constexpr uint32_t kFallProbeColour = 0xFFFF8020;    // the cell the falling rule read
inline constexpr uint32_t kScriptProbeColour = 0xFF40A0FF;  // the cell the script's if read
inline constexpr uint32_t kCountedCellColour = 0xFFFFD000;  // the cell the rules count it in
inline constexpr uint32_t kDrawnCellColour = 0xFFA040FF;    // the cell it is drawn in, if other
