#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>

#include "platform/Layer.h"

// The layer a window shows over its picture, blended over it row by row at every repaint, as
// its pixels are then: the window keeps no copy of it, so nothing it shows can lag behind it.
class SdlOverlay {
 public:
  // Shows the layer from now on, or none for nullptr. It must be width x height pixels.
  void Show(const Layer* layer, int32_t width, int32_t height);

  // Whether a layer is shown.
  bool Shown() const { return layer_ != nullptr; }

  // The layer's row y, or nullptr when no layer is shown.
  const uint32_t* Row(int32_t y) const {
    return layer_ == nullptr ? nullptr : layer_->Pixels.data() + layer_->Index(0, y);
  }

  // A fault when the layer shown is no longer width x height pixels: it is read as it is at
  // every repaint.
  void CheckSize(int32_t width, int32_t height) const;

  // Blends the layer's row y, from column left up to (not including) right, over the 0x00RRGGBB
  // pixels given, the first of them under column left; nothing when no layer is shown.
  void BlendRow(int32_t y, int32_t left, int32_t right, uint32_t* pixels) const;

 private:
  const Layer* layer_ = nullptr;
};

// Writes the surface's pixels as a PNG file. A file that cannot be written is a fault.
void SaveSurface(SDL_Surface* surface, const std::filesystem::path& png);
