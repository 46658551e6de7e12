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

// A row of the inside at scale 1, as 0x00RRGGBB.
using InsideRow = std::array<uint32_t, kWindowInsideWidth>;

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
void Draw(SDL_Surface* surface, const SDL_Rect& area, int32_t scale, const InsideSources& sources) {
  // The part of the area that lies on the surface, in whole pixels at scale 1 and in the
  // surface's pixels.
  const int32_t left = std::max(area.x, 0);
  const int32_t top = std::max(area.y, 0);
  const int32_t right =
      std::min({area.x + area.w, kWindowInsideWidth, (surface->w + scale - 1) / scale});
  const int32_t bottom =
      std::min({area.y + area.h, sources.Height, (surface->h + scale - 1) / scale});
  if (left >= right || top >= bottom) return;
  const int32_t outLeft = left * scale;
  const int32_t outWidth = std::min(right * scale, surface->w) - outLeft;
  const int32_t count = right - left;
  const std::vector<uint32_t>& playfield = sources.Playfield.Pixels();
  // The playfield's columns in the area.
  const int32_t fieldLeft = std::max(left, kPlayfieldLeft);
  const int32_t fieldRight = std::min(right, kPlayfieldLeft + kPlayfieldSide);
  InsideRow rgb;
  std::array<Pixel, kWindowInsideWidth> converted;
  const SurfaceLock lock(surface);
  for (int32_t y = top; y < bottom; ++y) {
    std::fill(rgb.begin(), rgb.begin() + count, sources.Background);
    const int32_t fieldY = y - kPlayfieldTop;
    if (fieldY >= 0 && fieldY < kPlayfieldSide && fieldLeft < fieldRight) {
      const size_t from = static_cast<size_t>(fieldY) * kPlayfieldSide +
                          static_cast<size_t>(fieldLeft - kPlayfieldLeft);
      std::copy_n(playfield.begin() + static_cast<ptrdiff_t>(from), fieldRight - fieldLeft,
                  rgb.begin() + (fieldLeft - left));
    }
    sources.Overlay.BlendRow(y, left, right, rgb.data());
    const int32_t outTop = y * scale;
    const int32_t outBottom = std::min(outTop + scale, surface->h);
    Pixel* out = RowOf<Pixel>(surface, outTop) + outLeft;
    if (scale == 1) {
      ToSurfaceFormat(surface->format, rgb.data(), count, out);
      continue;
    }
    ToSurfaceFormat(surface->format, rgb.data(), count, converted.data());
    // A row magnified once, each pixel scale times, and copied down.
    Widen(converted.data(), out, outWidth, scale);
    for (int32_t below = outTop + 1; below < outBottom; ++below) {
      std::memcpy(RowOf<Pixel>(surface, below) + outLeft, out,
                  static_cast<size_t>(outWidth) * sizeof(Pixel));
    }
  }
}

}  // namespace

void DrawInside(SDL_Surface* surface, const SDL_Rect& area, int32_t scale,
                const InsideSources& sources) {
  if (sources.Playfield.Width() != kPlayfieldSide || sources.Playfield.Height() != kPlayfieldSide) {
    throw Fault("the playfield must be " + std::to_string(kPlayfieldSide) + " x " +
                std::to_string(kPlayfieldSide) + " pixels to be shown");
  }
  switch (surface->format->BytesPerPixel) {
    case 4:
      return Draw<uint32_t>(surface, area, scale, sources);
    case 2:
      return Draw<uint16_t>(surface, area, scale, sources);
    default:
      throw Fault("cannot draw a window of " + std::to_string(surface->format->BytesPerPixel) +
                  " bytes per pixel");
  }
}
