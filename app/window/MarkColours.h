#pragma once

#include <cstdint>

// The colours of the marks the overlay and the timeline draw (0xAARRGGBB), in one place so that
// the panel's legend shows each mark in its own colour. They are the Okabe-Ito palette, which
// designers with any of the common kinds of colour blindness tell apart, with white, black and
// a light grey for the three it has no room for, and gold and violet for the enemy's two cells:
// no two marks share a colour or come near one.
inline constexpr uint32_t kTrailColour = 0xC0F0E442;        // yellow: the passes just gone
inline constexpr uint32_t kPathColour = 0xFF56B4E9;         // sky blue: the forecast path ahead
inline constexpr uint32_t kRoundColour = 0xFF0072B2;        // blue: the round repeated for ever
inline constexpr uint32_t kTurnColour = 0xFFCC79A7;         // reddish purple: it turns around
inline constexpr uint32_t kFallColour = 0xFFE69F00;         // orange: it starts to fall
inline constexpr uint32_t kLandingColour = 0xFF009E73;      // bluish green: it lands
inline constexpr uint32_t kStopColour = 0xFFD55E00;         // vermillion: the run stops, a fault
inline constexpr uint32_t kOutOfSightColour = 0xFFFFFFFF;   // white: it walks out of sight
inline constexpr uint32_t kFallProbeColour = 0xFF000000;    // black: the cell the falling rule read
inline constexpr uint32_t kScriptProbeColour = 0xFFB0B0B0;  // light grey: the cell the if read
inline constexpr uint32_t kCountedCellColour = 0xFFFFD000;  // gold: the cell the rules count
inline constexpr uint32_t kDrawnCellColour = 0xFFA040FF;    // violet: the cell it is drawn in
