// What a layer adds to a repaint: the window's whole inside composed at scale 1 (its background,
// the playfield and the layer over both) and drawn into a window's surface, with no layer, with a
// line of text in the strip, with a half-transparent playfield and with the grid of the overlay,
// beside a memcpy of the whole window at scale 1; the comparison that finds what to send; and the
// inside at scale 8, beside a fill of as many bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/DirtyTiles.h"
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
  overlay.Show(layer, kWidth, kHeight);
  const Picture playfield(kPlayfieldSide, kPlayfieldSide, 0xFFFFFF);
  const SDL_Rect area{0, 0, kWidth, kHeight};
  DirtyTiles differing(kWidth, kHeight, 4);
  ComposedInside inside;
  for (auto _ : state) {
    inside.Pixels.clear();  // composed afresh each time, every row of it
    ComposeInside(InsideSources{playfield, overlay, 0xD4D0C8, kPlainInsideHeight}, inside,
                  differing);
    DrawInside(surface.get(), area, kScale, inside.Pixels);
    benchmark::DoNotOptimize(differing.Take());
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

// The overlay's grid and indices over the playfield, as G shows them.
Layer GridLayer() {
  Layer layer = MakeLayer(kWidth, kHeight);
  for (int32_t line = 0; line <= 10; ++line) {
    FillRect(layer, kPlayfieldLeft + 32 * line, kPlayfieldTop, 2, kPlayfieldSide, 0x60FFFFFF);
    FillRect(layer, kPlayfieldLeft, kPlayfieldTop + 32 * line, kPlayfieldSide, 2, 0x60FFFFFF);
  }
  const TextPainter painter(9);
  for (int32_t cell = 0; cell < 100; ++cell) {
    painter.Draw(layer, kPlayfieldLeft + 32 * (cell % 10) + 3, kPlayfieldTop + 32 * (cell / 10) + 2,
                 std::to_string(cell + 1), 0xD0FFFFFF);
  }
  return layer;
}

void Grid(benchmark::State& state) {
  const Layer layer = GridLayer();
  Blend(state, &layer);
}
BENCHMARK(Grid);

// What a repaint costs when only the enemy's box moved: the inside composed afresh and
// compared with the one sent before it, without a layer and with the grid over it.
void ComposeAndCompare(benchmark::State& state, const Layer* layer) {
  Picture playfield(kPlayfieldSide, kPlayfieldSide, 0xFFFFFF);
  SdlOverlay overlay;
  overlay.Show(layer, kWidth, kHeight);
  ComposedInside sent;
  DirtyTiles differing(kWidth, kHeight, 4);
  ComposeInside(InsideSources{playfield, overlay, 0xD4D0C8, kPlainInsideHeight}, sent, differing);
  differing.Take();
  int32_t x = 0;
  for (auto _ : state) {
    playfield.Cls(Rect{x, 100, 32, 32});
    x = (x + 1) % 280;
    for (int32_t y = 102; y < 134; ++y) playfield.SetPixel(x + 30, y, 0);
    ComposeInside(InsideSources{playfield, overlay, 0xD4D0C8, kPlainInsideHeight}, sent, differing);
    benchmark::DoNotOptimize(differing.Take());
  }
}

void ComposeAndCompareNoLayer(benchmark::State& state) {
  ComposeAndCompare(state, nullptr);
}
BENCHMARK(ComposeAndCompareNoLayer);

void ComposeAndCompareGrid(benchmark::State& state) {
  const Layer layer = GridLayer();
  ComposeAndCompare(state, &layer);
}
BENCHMARK(ComposeAndCompareGrid);

// The whole inside at scale 8 with nothing over it, each pixel copied to its 8 x 8 square,
// beside a fill of the same bytes.
void NoLayerAtScale8(benchmark::State& state) {
  const SurfaceHandle surface(
      SDL_CreateRGBSurfaceWithFormat(0, kWidth * 8, kHeight * 8, 32, SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
  SdlOverlay overlay;
  const Picture playfield(kPlayfieldSide, kPlayfieldSide, 0xFFFFFF);
  const SDL_Rect area{0, 0, kWidth, kHeight};
  ComposedInside inside;
  DirtyTiles differing(kWidth, kHeight, 4);
  ComposeInside(InsideSources{playfield, overlay, 0xD4D0C8, kPlainInsideHeight}, inside, differing);
  for (auto _ : state) {
    DrawInside(surface.get(), area, 8, inside.Pixels);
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
