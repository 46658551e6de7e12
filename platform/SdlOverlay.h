#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/DirtyTiles.h"
#include "platform/Layer.h"

// The layer a window shows over its picture, blended over it row by row at every repaint. Only
// the part of each row between its first and last visible pixel is looked at, so a layer that
// holds a line of text costs the repaint next to nothing.
class SdlOverlay {
 public:
  // Shows the layer from now on, or none for nullptr. It must be width x height pixels. Marks
  // in changed every tile where what is to be shown differs from what was shown before: only
  // those need drawing again. Shown again with a record of what was written (Layer::Written),
  // the layer is looked at there alone.
  void Show(const Layer* layer, int32_t width, int32_t height, DirtyTiles& changed);

  // Whether a layer is shown.
  bool Shown() const { return layer_ != nullptr; }

  // Blends the layer's row y, from column left up to (not including) right, over the 0x00RRGGBB
  // pixels given, the first of them under column left; nothing when no layer is shown.
  void BlendRow(int32_t y, int32_t left, int32_t right, uint32_t* pixels) const;

 private:
  // Marks in changed the tiles of row y where the pixels now differ from those before, in the
  // columns given.
  static void MarkDifferentTiles(const uint32_t* now, const uint32_t* before, int32_t y,
                                 const Layer::Columns& columns, int32_t tile, DirtyTiles& changed);

  // From the first pixel of the row that is not transparent to the last, between the columns
  // given; none when all are.
  static Layer::Columns VisibleIn(const uint32_t* row, int32_t left, int32_t right);

  const Layer* layer_ = nullptr;
  std::vector<Layer::Columns> rows_;  // of each row, the columns that may show
  std::vector<uint32_t> shown_;       // the pixels of the layer last shown; empty for none
};

// Writes the surface's pixels as a PNG file. A file that cannot be written is a fault.
void SaveSurface(SDL_Surface* surface, const std::filesystem::path& png);
