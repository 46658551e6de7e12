#pragma once

#include <cstdint>

// The window's palette (0xAARRGGBB), every colour the overlay, the status strip, the timeline
// and the panel draw in, in one place.

// The marks the overlay and the timeline draw, shared with the panel's legend: the Okabe-Ito
// palette, told apart with the common kinds of colour blindness, eked out with white, black,
// grey, gold and violet; no two marks share a colour.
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

// The overlay over the playfield, the status strip below it and the help. The grid and the
// cells' indices are light with a dark edge, so that they read on the white of an empty cell as
// on the bricks of a block.
inline constexpr uint32_t kGridLineColour = 0x60FFFFFF;
inline constexpr uint32_t kGridEdgeColour = 0x50000000;
inline constexpr uint32_t kIndexInkColour = 0xD0FFFFFF;
inline constexpr uint32_t kIndexEdgeColour = 0xC0000000;
inline constexpr uint32_t kBlockTintColour = 0x60FF3030;  // a block the rules read
inline constexpr uint32_t kEmptyTintColour = 0x6030FF60;  // an empty cell the rules read
inline constexpr uint32_t kLabelInkColour = 0xFFFFFFFF;   // a block's value
inline constexpr uint32_t kBlockValueBackingColour = 0xC0000000;
inline constexpr uint32_t kStripBackColour = 0xFF202020;  // the status strip
inline constexpr uint32_t kStripInkColour = 0xFFE8E8E8;
inline constexpr uint32_t kDecisionInkColour = 0xFFA0D0FF;      // the last decision in the strip
inline constexpr uint32_t kForecastInkColour = 0xFF30E0FF;      // the forecast's word in the strip
inline constexpr uint32_t kDimmingColour = 0xB0000000;          // over the playfield under a fault
inline constexpr uint32_t kOverlayFaultInkColour = 0xFFFFB0B0;  // a fault's words over it
inline constexpr uint32_t kHelpBackColour = 0xD0000000;         // behind the help
inline constexpr uint32_t kBreakInkColour = 0xFFE02020;         // a cell whose entry holds the run
inline constexpr uint32_t kBreakEdgeColour = 0xFFFFFFFF;

// The inspector panel, which is opaque.
inline constexpr uint32_t kPanelBackColour = 0xFF202428;
// Behind the script entry that ran last and the log line of the pass shown.
inline constexpr uint32_t kPanelHighlightBackColour = 0xFF34506C;
inline constexpr uint32_t kPanelSelectedBackColour = 0xFF2C6A44;  // the value selected
inline constexpr uint32_t kPanelMoreInkColour = 0xFF8898A8;       // the mark of more rows below
inline constexpr uint32_t kPanelInkColour = 0xFFE8E8E8;           // the panel's text
inline constexpr uint32_t kPanelHeadingInkColour = 0xFFFFD060;
inline constexpr uint32_t kPanelWarningInkColour = 0xFFFFC060;
inline constexpr uint32_t kPanelFaultInkColour = 0xFFFF8080;
inline constexpr uint32_t kPanelXmlInkColour = 0xFF98A8B8;
inline constexpr uint32_t kPanelQuietInkColour = 0xFF909090;
// The marks before a warning and a fault.
inline constexpr uint32_t kPanelWarningMarkColour = 0xFFFFA000;
inline constexpr uint32_t kPanelFaultMarkColour = 0xFFFF3030;

// The timeline below the status strip.
inline constexpr uint32_t kTimelineAheadColour = 0xFF585858;          // the passes not reached yet
inline constexpr uint32_t kTimelineReachedColour = 0xFF4868A8;        // those the run has reached
inline constexpr uint32_t kTimelineFurthestColour = 0xFFB8CCFF;       // the furthest pass reached
inline constexpr uint32_t kTimelineShownColour = 0xFFFFD000;          // the pass shown
inline constexpr uint32_t kTimelineEndNumberColour = 0xFFA0A0A0;      // the numbers of its ends
inline constexpr uint32_t kTimelinePointedNumberColour = 0xFFFFFFFF;  // the pass pointed at
