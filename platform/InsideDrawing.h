#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/DirtyTiles.h"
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

// The window's inside at scale 1 as last composed, and the pixels of the playfield and the
// layer it was composed from: a row of the inside can differ from the one composed before only
// where the playfield's or the layer's pixels in it do.
struct ComposedInside {
  std::vector<uint32_t> Pixels;     // kWindowInsideWidth x the inside's height, 0x00RRGGBB
  std::vector<uint32_t> Playfield;  // kPlayfieldSide x kPlayfieldSide
  std::vector<uint32_t> Layer;      // as the inside; 0 where no layer was shown
  bool NoLayer = false;             // Layer is 0 throughout
};

// Composes the inside, as high as the sources say, anew from what they show now: each row whose
// playfield or layer pixels differ from those it was composed from, every row the first time.
// Marks in differing the tiles where the inside now differs from what it was.
void ComposeInside(const InsideSources& sources, ComposedInside& inside, DirtyTiles& differing);

// Copies the area of a composed inside, in pixels at scale 1, into the window's surface at the
// scale, each pixel to its square; only what lies on the surface is drawn. The surface has 2 or
// 4 bytes to the pixel, or drawing is a fault.
void DrawInside(SDL_Surface* surface, const SDL_Rect& area, int32_t scale,
                const std::vector<uint32_t>& inside);
