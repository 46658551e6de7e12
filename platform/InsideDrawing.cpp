#include "platform/InsideDrawing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/Fault.h"
#include "platform/SurfaceLock.h"
#include "platform/WindowGeometry.h"

namespace {

// The pixels of the row in the surface's own format. Eight bits to each colour in four bytes,
// what nearly every display has, is taken apart here without a call into SDL for each pixel.
template <typename Pixel>
void ToSurfaceFormat(const SDL_PixelFormat* format, const uint32_t* rgb, int32_t count,
                     Pixel* out) {
  const bool wholeBytes =
      sizeof(Pixel) == 4 && format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
  if (!wholeBytes) {
    for (int32_t x = 0; x < count; ++x) {
      out[x] = static_cast<Pixel>(SDL_MapRGB(format, static_cast<Uint8>(rgb[x] >> 16),
                                             static_cast<Uint8>(rgb[x] >> 8),
                                             static_cast<Uint8>(rgb[x])));
    }
    return;
  }
  // In locals: the writes could otherwise change them, for all the compiler knows.
  const int red = format->Rshift, green = format->Gshift, blue = format->Bshift;
  const uint32_t alpha = format->Amask;
  if (red == 16 && green == 8 && blue == 0) {
    for (int32_t x = 0; x < count; ++x) out[x] = static_cast<Pixel>(rgb[x] | alpha);
    return;
  }
  for (int32_t x = 0; x < count; ++x) {
    const uint32_t v = rgb[x];
    out[x] = static_cast<Pixel>((v >> 16) << red | ((v >> 8) & 0xFF) << green | (v & 0xFF) << blue |
                                alpha);
  }
}

// The pixels side by side, each Scale times, as far as width reaches. The scale known to the
// compiler makes each pixel's copies one wide store.
template <typename Pixel, int32_t Scale>
void WidenBy(const Pixel* from, Pixel* out, int32_t width) {
  const int32_t whole = width / Scale;
  for (int32_t i = 0; i < whole; ++i) {
    for (int32_t k = 0; k < Scale; ++k) out[i * Scale + k] = from[i];
  }
  for (int32_t x = whole * Scale; x < width; ++x) out[x] = from[x / Scale];
}

template <typename Pixel>
void Widen(const Pixel* from, Pixel* out, int32_t width, int32_t scale) {
  switch (scale) {
    case 2:
      return WidenBy<Pixel, 2>(from, out, width);
    case 3:
      return WidenBy<Pixel, 3>(from, out, width);
    case 4:
      return WidenBy<Pixel, 4>(from, out, width);
    case 8:
      return WidenBy<Pixel, 8>(from, out, width);
    default:
      for (int32_t x = 0; x < width; ++x) out[x] = from[x / scale];
  }
}

template <typename Pixel>
Pixel* RowOf(SDL_Surface* surface, int32_t y) {
  return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(surface->pixels) +
                                  static_cast<ptrdiff_t>(y) * surface->pitch);
}

template <typename Pixel>
void Draw(SDL_Surface* surface, const SDL_Rect& area, int32_t scale,
          const std::vector<uint32_t>& inside) {
  // The part of the area that lies on the surface, in whole pixels at scale 1 and in the
  // surface's pixels.
  const int32_t left = std::max(area.x, 0);
  const int32_t top = std::max(area.y, 0);
  const auto height = static_cast<int32_t>(inside.size() / kWindowInsideWidth);
  const int32_t right =
      std::min({area.x + area.w, kWindowInsideWidth, (surface->w + scale - 1) / scale});
  const int32_t bottom = std::min({area.y + area.h, height, (surface->h + scale - 1) / scale});
  if (left >= right || top >= bottom) return;
  const int32_t outLeft = left * scale;
  const int32_t outWidth = std::min(right * scale, surface->w) - outLeft;
  const int32_t count = right - left;
  std::array<Pixel, kWindowInsideWidth> converted;
  const SurfaceLock lock(surface);
  for (int32_t y = top; y < bottom; ++y) {
    const uint32_t* rgb = inside.data() + static_cast<size_t>(y) * kWindowInsideWidth + left;
    const int32_t outTop = y * scale;
    const int32_t outBottom = std::min(outTop + scale, surface->h);
    Pixel* out = RowOf<Pixel>(surface, outTop) + outLeft;
    if (scale == 1) {
      ToSurfaceFormat(surface->format, rgb, count, out);
      continue;
    }
    ToSurfaceFormat(surface->format, rgb, count, converted.data());
    // A row magnified once, each pixel scale times, and copied down.
    Widen(converted.data(), out, outWidth, scale);
    for (int32_t below = outTop + 1; below < outBottom; ++below) {
      std::memcpy(RowOf<Pixel>(surface, below) + outLeft, out,
                  static_cast<size_t>(outWidth) * sizeof(Pixel));
    }
  }
}

}  // namespace

void ComposeInside(const InsideSources& sources, ComposedInside& inside, DirtyTiles& differing) {
  if (sources.Playfield.Width() != kPlayfieldSide || sources.Playfield.Height() != kPlayfieldSide) {
    throw Fault("the playfield must be " + std::to_string(kPlayfieldSide) + " x " +
                std::to_string(kPlayfieldSide) + " pixels to be shown");
  }
  if (sources.Height <= 0) {
    throw Fault("the window's inside cannot be " + std::to_string(sources.Height) + " pixels high");
  }
  sources.Overlay.CheckSize(kWindowInsideWidth, sources.Height);
  const size_t kInside =
      static_cast<size_t>(kWindowInsideWidth) * static_cast<size_t>(sources.Height);
  constexpr size_t kRowBytes = kWindowInsideWidth * sizeof(uint32_t);
  constexpr size_t kFieldRowBytes = kPlayfieldSide * sizeof(uint32_t);
  const bool fresh = inside.Pixels.size() != kInside;
  if (fresh) {
    inside.Pixels.assign(kInside, 0);
    inside.Playfield.assign(static_cast<size_t>(kPlayfieldSide) * kPlayfieldSide, 0);
    inside.Layer.assign(kInside, 0);
    differing.MarkAll();
  }
  static constexpr std::array<uint32_t, kWindowInsideWidth> kNoLayer{};
  // A window without a layer, shown none before, compares the playfield alone.
  const bool noLayerBefore = !fresh && inside.NoLayer;
  const uint32_t* playfield = sources.Playfield.Pixels().data();
  std::array<uint32_t, kWindowInsideWidth> row;
  for (int32_t y = 0; y < sources.Height; ++y) {
    const int32_t fieldY = y - kPlayfieldTop;
    const bool inField = fieldY >= 0 && fieldY < kPlayfieldSide;
    const uint32_t* field =
        inField ? playfield + static_cast<size_t>(fieldY) * kPlayfieldSide : nullptr;
    uint32_t* fieldFrom =
        inField ? inside.Playfield.data() + static_cast<size_t>(fieldY) * kPlayfieldSide : nullptr;
    const uint32_t* shown = sources.Overlay.Row(y);
    const uint32_t* layer = shown == nullptr ? kNoLayer.data() : shown;
    uint32_t* layerFrom = inside.Layer.data() + static_cast<size_t>(y) * kWindowInsideWidth;
    // The same pixels under and over it as when it was composed: the same row.
    const bool same =
        !fresh && (!inField || std::memcmp(field, fieldFrom, kFieldRowBytes) == 0) &&
        ((shown == nullptr && noLayerBefore) || std::memcmp(layer, layerFrom, kRowBytes) == 0);
    if (same) continue;
    std::fill(row.begin(), row.end(), sources.Background);
    if (inField) {
      std::copy_n(field, kPlayfieldSide, row.begin() + kPlayfieldLeft);
      std::memcpy(fieldFrom, field, kFieldRowBytes);
    }
    sources.Overlay.BlendRow(y, 0, kWindowInsideWidth, row.data());
    std::memcpy(layerFrom, layer, kRowBytes);
    uint32_t* composed = inside.Pixels.data() + static_cast<size_t>(y) * kWindowInsideWidth;
    MarkDifferingRow(row.data(), composed, y, kWindowInsideWidth, differing);
    std::memcpy(composed, row.data(), kRowBytes);
  }
  inside.NoLayer = !sources.Overlay.Shown();
}

void DrawInside(SDL_Surface* surface, const SDL_Rect& area, int32_t scale,
                const std::vector<uint32_t>& inside) {
  if (inside.empty() || inside.size() % kWindowInsideWidth != 0) {
    throw Fault("the window's inside must be composed before it is drawn");
  }
  switch (surface->format->BytesPerPixel) {
    case 4:
      return Draw<uint32_t>(surface, area, scale, inside);
    case 2:
      return Draw<uint16_t>(surface, area, scale, inside);
    default:
      throw Fault("cannot draw a window of " + std::to_string(surface->format->BytesPerPixel) +
                  " bytes per pixel");
  }
}
