#include "platform/SdlOverlay.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/Fault.h"
#include "platform/Picture.h"
#include "platform/PngImage.h"
#include "platform/SurfaceLock.h"

namespace {

// The surface's pixel at (x, y), and its colour as 0x00RRGGBB. Window surfaces have 2 or 4
// bytes to the pixel; a value of either is one native integer.
uint8_t* PixelAt(SDL_Surface* surface, int32_t x, int32_t y) {
  return static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
         static_cast<ptrdiff_t>(x) * surface->format->BytesPerPixel;
}

// Eight bits to each colour in four bytes, in any order: what nearly every display has. Its
// pixels are taken apart here, without a call into SDL for each.
bool HasWholeBytes(const SDL_PixelFormat* format) {
  return format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
         format->Bloss == 0;
}

uint32_t ReadRgb(SDL_Surface* surface, const uint8_t* at) {
  const SDL_PixelFormat* format = surface->format;
  Uint32 value = 0;
  if (format->BytesPerPixel == 4) {
    std::memcpy(&value, at, 4);
    if (HasWholeBytes(format)) {
      return ((value >> format->Rshift) & 0xFF) << 16 | ((value >> format->Gshift) & 0xFF) << 8 |
             ((value >> format->Bshift) & 0xFF);
    }
  } else {
    Uint16 narrow = 0;
    std::memcpy(&narrow, at, 2);
    value = narrow;
  }
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, format, &r, &g, &b);
  return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

void CheckPixelSize(SDL_Surface* surface) {
  const int bytes = surface->format->BytesPerPixel;
  if (bytes != 2 && bytes != 4) {
    throw Fault("cannot draw over a window of " + std::to_string(bytes) + " bytes per pixel");
  }
}

}  // namespace

namespace {

void CheckLayerSize(const Layer* layer, int32_t width, int32_t height) {
  if (layer != nullptr &&
      (layer->Width != width || layer->Height != height ||
       layer->Pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))) {
    throw Fault("the overlay must be " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, as the window's inside at scale 1, not " + std::to_string(layer->Width) +
                " x " + std::to_string(layer->Height));
  }
}

}  // namespace

void SdlOverlay::Show(const Layer* layer, int32_t width, int32_t height) {
  CheckLayerSize(layer, width, height);
  layer_ = layer;
}

void SdlOverlay::CheckSize(int32_t width, int32_t height) const {
  CheckLayerSize(layer_, width, height);
}

void SdlOverlay::BlendRow(int32_t y, int32_t left, int32_t right, uint32_t* pixels) const {
  if (layer_ == nullptr || y < 0 || y >= layer_->Height) return;
  const int32_t from = std::max(left, 0);
  const int32_t to = std::min(right, layer_->Width);
  const uint32_t* front = layer_->Pixels.data() + layer_->Index(0, y);
  // Most of a layer is transparent: eight pixels at a time are passed over when none shows.
  constexpr int32_t kRun = 8;
  for (int32_t x = from; x < to;) {
    const int32_t end = std::min(x + kRun, to);
    uint32_t shows = 0;
    for (int32_t at = x; at < end; ++at) shows |= front[at];
    if (AlphaOf(shows) == 0) {
      x = end;
      continue;
    }
    for (; x < end; ++x) {
      const uint32_t alpha = AlphaOf(front[x]);
      if (alpha == 0) continue;
      // An opaque pixel of the layer needs nothing of what lies under it.
      uint32_t& back = pixels[x - left];
      back = alpha == 255 ? front[x] & 0xFFFFFF : BlendOverOpaque(front[x], back);
    }
  }
}

void SaveSurface(SDL_Surface* surface, const std::filesystem::path& png) {
  CheckPixelSize(surface);
  Picture shown(surface->w, surface->h, 0);
  {
    const SurfaceLock lock(surface);
    for (int32_t y = 0; y < surface->h; ++y) {
      for (int32_t x = 0; x < surface->w; ++x) {
        shown.SetPixel(x, y, ReadRgb(surface, PixelAt(surface, x, y)));
      }
    }
  }
  WritePng(png, shown);
}
