// What a layer adds to a repaint: the window's whole inside drawn at scale 1 (its background,
// the playfield and the layer over both) with no layer, with a line of text in the strip and
// with a half-transparent playfield, beside a memcpy of the whole window at scale 1; and the
// inside at scale 8, beside a fill of as many bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/InsideDrawing.h"
#include "platform/LayerDrawing.h"
#include "platform/Screen.h"
#include "platform/SdlOverlay.h"
#include "platform/TextPainter.h"

namespace {

constexpr int32_t kScale = 1;
constexpr int32_t kWidth = kWindowInsideWidth * kScale;
constexpr int32_t kHeight = kPlainInsideHeight * kScale;

using SurfaceHandle = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfaceHandle WindowSurface() {
  return SurfaceHandle(
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
}

void Blend(benchmark::State& state, const Layer* layer) {
  const SurfaceHandle surface = WindowSurface();
  SdlOverlay overlay;
  DirtyTiles changed(kWidth, kHeight, 8);
  overlay.Show(layer, kWidth, kHeight, changed);
  const Picture playfield(kPlayfieldSide, kPlayfieldSide, 0xFFFFFF);
  const SDL_Rect inside{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    DrawInside(surface.get(), inside, kScale,
               InsideSources{playfield, overlay, 0xD4D0C8, kPlainInsideHeight});
    benchmark::DoNotOptimize(surface->pixels);
  }
}

void NoLayer(benchmark::State& state) {
  Blend(state, nullptr);
}
BENCHMARK(NoLayer);

void StatusLine(benchmark::State& state) {
  Layer layer = MakeLayer(kWidth, kHeight);
  const TextPainter painter(13 * kScale);
  painter.Draw(layer, kPlayfieldLeft * kScale, (kStripTop + 6) * kScale,
               "paused  pass 1234  speed x2  levels/room", 0xFF000000);
  Blend(state, &layer);
}
BENCHMARK(StatusLine);

void HalfTransparentPlayfield(benchmark::State& state) {
  Layer layer = MakeLayer(kWidth, kHeight);
  FillRect(layer, kPlayfieldLeft * kScale, kPlayfieldTop * kScale, kPlayfieldSide * kScale,
           kPlayfieldSide * kScale, 0x80FF0000);
  Blend(state, &layer);
}
BENCHMARK(HalfTransparentPlayfield);

// The whole inside at scale 8 with nothing over it, each pixel copied to its 8 x 8 square,
// beside a fill of the same bytes.
void NoLayerAtScale8(benchmark::State& state) {
  const SurfaceHandle surface(
      SDL_CreateRGBSurfaceWithFormat(0, kWidth * 8, kHeight * 8, 32, SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
  SdlOverlay overlay;
  const Picture playfield(kPlayfieldSide, kPlayfieldSide, 0xFFFFFF);
  const SDL_Rect inside{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    DrawInside(surface.get(), inside, 8,
               InsideSources{playfield, overlay, 0xD4D0C8, kPlainInsideHeight});
    benchmark::DoNotOptimize(surface->pixels);
  }
}
BENCHMARK(NoLayerAtScale8);

void FillAtScale8(benchmark::State& state) {
  const SurfaceHandle surface(
      SDL_CreateRGBSurfaceWithFormat(0, kWidth * 8, kHeight * 8, 32, SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
  for (auto _ : state) {
    std::memset(surface->pixels, 0x5A, static_cast<size_t>(surface->pitch) * surface->h);
    benchmark::DoNotOptimize(surface->pixels);
  }
}
BENCHMARK(FillAtScale8);

void WindowMemcpy(benchmark::State& state) {
  const SurfaceHandle from = WindowSurface();
  const SurfaceHandle to = WindowSurface();
  for (auto _ : state) {
    std::memcpy(to->pixels, from->pixels, static_cast<size_t>(from->pitch) * kHeight);
    benchmark::DoNotOptimize(to->pixels);
  }
}
BENCHMARK(WindowMemcpy);

}  // namespace
