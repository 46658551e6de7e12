#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/Picture.h"
#include "platform/SdlOverlay.h"

// What the window's inside shows, from the bottom up: the window's background, the playfield
// where it lies (WindowGeometry.h) and the layer over both.
struct InsideSources {
  const Picture& Playfield;
  const SdlOverlay& Overlay;
  uint32_t Background = 0;  // 0x00RRGGBB
  int32_t Height = 0;       // the inside's, at scale 1 (WindowGeometry.h)
};

// Draws the area of the window's inside, in pixels at scale 1, into the window's surface at the
// scale, each pixel worked out once and copied to its square; only what lies on the surface is
// drawn. The surface has 2 or 4 bytes to the pixel, or drawing is a fault.
void DrawInside(SDL_Surface* surface, const SDL_Rect& area, int32_t scale,
                const InsideSources& sources);
