// Adding one pass's picture to a film, beside a memcpy of the picture: the film compares the
// picture with the last one and writes only the few rows the enemy moved through.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "enemy/Geometry.h"
#include "platform/GifFilm.h"
#include "platform/Picture.h"

namespace {

constexpr int32_t kSide = kPlayfieldSide;
constexpr uint32_t kSky = 0x000000;
constexpr uint32_t kBrick = 0xAA5522;
constexpr uint32_t kMortar = 0x777777;
constexpr uint32_t kFigure = 0xFFFFFF;
constexpr size_t kPictureBytes = size_t{kSide} * kSide * sizeof(uint32_t);

// A walled room of bricks with mortar lines.
Picture Room() {
  Picture picture(kSide, kSide, kSky);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const bool wall =
          y < kCellSize || y >= kSide - kCellSize || x < kCellSize || x >= kSide - kCellSize;
      if (wall) picture.SetPixel(x, y, (x % 8 == 0 || y % 8 == 0) ? kMortar : kBrick);
    }
  }
  return picture;
}

// Moves the 33 x 38 figure on row 2 from one column of pixels to the next: the room comes back
// where it stood, and it is drawn at x. Like a pass, it touches a few thousand pixels.
void MoveFigure(Picture& picture, const Picture& room, int32_t from, int32_t x) {
  for (int32_t y = kCellSize; y < kCellSize + kBoxHeight; ++y) {
    for (int32_t px = from; px < from + kBoxWidth; ++px) picture.SetPixel(px, y, room.Pixel(px, y));
    for (int32_t px = x; px < x + kBoxWidth; ++px) {
      picture.SetPixel(px, y, (px + y) % 3 ? kFigure : kSky);
    }
  }
}

void GifFilmAddFrame(benchmark::State& state) {
  const auto scale = static_cast<int32_t>(state.range(0));
  const Picture room = Room();
  Picture picture = room;
  GifFilm film("/dev/null", kSide, kSide, scale, {kSky, kBrick, kMortar, kFigure});
  int32_t x = kCellSize;
  for (auto _ : state) {
    const int32_t next = x + 1 < kSide - kCellSize - kBoxWidth ? x + 1 : kCellSize;
    MoveFigure(picture, room, x, next);
    x = next;
    film.AddFrame(picture, 1);
  }
  film.Close();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(GifFilmAddFrame)->Arg(1)->Arg(2);

void PictureMemcpyReference(benchmark::State& state) {
  // The copy starts 64 bytes in: with source and destination at the same offset in their pages,
  // some processors copy a tenth as fast, which says nothing about the film.
  std::vector<unsigned char> from(kPictureBytes, 1), to(kPictureBytes + 64);
  for (auto _ : state) {
    std::memcpy(to.data() + 64, from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(PictureMemcpyReference);

}  // namespace
