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

Layer::Columns SdlOverlay::VisibleIn(const uint32_t* row, int32_t left, int32_t right) {
  const auto visible = [](uint32_t argb) { return AlphaOf(argb) != 0; };
  const uint32_t* first = std::find_if(row + left, row + right, visible);
  if (first == row + right) return Layer::Columns{};
  const auto last = std::find_if(std::make_reverse_iterator(row + right),
                                 std::make_reverse_iterator(first), visible);
  return Layer::Columns{static_cast<int32_t>(first - row), static_cast<int32_t>(last.base() - row)};
}

void SdlOverlay::MarkDifferentTiles(const uint32_t* now, const uint32_t* before, int32_t y,
                                    const Layer::Columns& columns, int32_t tile,
                                    DirtyTiles& changed) {
  // Tiles lie at multiples of the tile's width, as the marks do; tiles side by side that
  // differ are marked as one.
  int32_t runFrom = 0, runTo = 0;
  for (int32_t x = columns.Left / tile * tile; x < columns.Right; x += tile) {
    const int32_t from = std::max(x, columns.Left);
    const int32_t to = std::min(x + tile, columns.Right);
    bool differs = false;
    for (int32_t at = from; at < to; ++at) differs = differs || now[at] != before[at];
    if (!differs) continue;
    if (runFrom < runTo && runTo == from) {
      runTo = to;
      continue;
    }
    if (runFrom < runTo) changed.Mark(Rect{runFrom, y, runTo - runFrom, 1});
    runFrom = from;
    runTo = to;
  }
  if (runFrom < runTo) changed.Mark(Rect{runFrom, y, runTo - runFrom, 1});
}

void SdlOverlay::Show(const Layer* layer, int32_t width, int32_t height, DirtyTiles& changed) {
  if (layer != nullptr &&
      (layer->Width != width || layer->Height != height ||
       layer->Pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))) {
    throw Fault("the overlay must be " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, as the window's inside at scale 1, not " + std::to_string(layer->Width) +
                " x " + std::to_string(layer->Height));
  }
  // The layer shown before, again, with a record of what was written since: only that can
  // differ from what was shown.
  const bool recorded =
      layer == layer_ && layer != nullptr && layer->Written.size() == static_cast<size_t>(height);
  layer_ = layer;
  if (layer == nullptr) {
    if (!shown_.empty()) changed.Mark(Rect{0, 0, width, height});
    rows_.clear();
    shown_.clear();
    return;
  }
  const bool fresh = shown_.size() != layer->Pixels.size();
  if (fresh) {
    shown_.assign(layer->Pixels.size(), 0);
    rows_.assign(static_cast<size_t>(height), Layer::Columns{});
    changed.Mark(Rect{0, 0, width, height});
  }
  // Only the pixels written since the last showing are looked at again (the whole row without
  // a record), and of them only the tiles that differ are marked: a status line that changes
  // pass after pass then costs a few tiles, not the window, and so do the two ends of a trail.
  const int32_t tile = changed.Tile();
  for (int32_t y = 0; y < height; ++y) {
    const Layer::Columns columns =
        fresh || !recorded ? Layer::Columns{0, width} : layer->Written[static_cast<size_t>(y)];
    if (!columns.Any()) continue;
    const size_t at = layer->Index(0, y);
    const uint32_t* now = layer->Pixels.data() + at;
    uint32_t* before = shown_.data() + at;
    const size_t bytes = static_cast<size_t>(columns.Right - columns.Left) * sizeof(uint32_t);
    if (!fresh && std::memcmp(now + columns.Left, before + columns.Left, bytes) == 0) continue;
    if (!fresh) MarkDifferentTiles(now, before, y, columns, tile, changed);
    std::memcpy(before + columns.Left, now + columns.Left, bytes);
    // What is visible of a row written whole is found anew; a part written can only widen it,
    // and a span wider than the visible pixels costs the blend a few transparent pixels.
    Layer::Columns& visible = rows_[static_cast<size_t>(y)];
    if (columns.Left == 0 && columns.Right == width) {
      visible = VisibleIn(now, 0, width);
    } else {
      visible.Add(VisibleIn(now, columns.Left, columns.Right));
    }
  }
}

void SdlOverlay::BlendRow(int32_t y, int32_t left, int32_t right, uint32_t* pixels) const {
  if (layer_ == nullptr || y < 0 || y >= layer_->Height) return;
  const Layer::Columns& visible = rows_[static_cast<size_t>(y)];
  const int32_t from = std::max({visible.Left, left, 0});
  const int32_t to = std::min({visible.Right, right, layer_->Width});
  const uint32_t* front = layer_->Pixels.data() + layer_->Index(0, y);
  for (int32_t x = from; x < to; ++x) {
    const uint32_t alpha = AlphaOf(front[x]);
    if (alpha == 0) continue;
    // An opaque pixel of the layer needs nothing of what lies under it.
    uint32_t& back = pixels[x - left];
    back = alpha == 255 ? front[x] & 0xFFFFFF : BlendOverOpaque(front[x], back);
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
