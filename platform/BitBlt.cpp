#include "platform/BitBlt.h"

#include <algorithm>

namespace {

// One axis of the blit after clipping: the first destination and source coordinate and the
// number of pixels that lie inside both pictures. Works in 64 bits so no sum can overflow.
struct Span {
  int64_t Dest = 0;
  int64_t Src = 0;
  int64_t Length = 0;
};

Span Clip(int64_t dest, int64_t src, int64_t length, int64_t destSize, int64_t srcSize) {
  const int64_t skip = std::max({int64_t{0}, -dest, -src});
  const int64_t end = std::min({length, destSize - dest, srcSize - src});
  return Span{dest + skip, src + skip, std::max(int64_t{0}, end - skip)};
}

// Applies combine to every pixel pair of one row; colours are 24-bit.
template <typename Combine>
void BlendRow(uint32_t* to, const uint32_t* from, int64_t length, Combine combine) {
  for (int64_t col = 0; col < length; ++col) to[col] = combine(to[col], from[col]) & 0xFFFFFF;
}

// The same for two rows of different pictures, which never overlap: the compiler may then
// take several pixels at a time without looking for overlap first.
template <typename Combine>
void BlendApartRow(uint32_t* __restrict to, const uint32_t* __restrict from, int64_t length,
                   Combine combine) {
  for (int64_t col = 0; col < length; ++col) to[col] = combine(to[col], from[col]) & 0xFFFFFF;
}

// Applies combine to every pixel pair of the clipped block, row by row.
template <typename Combine>
void Blend(Surface dest, Surface src, Span xs, Span ys, Combine combine) {
  const bool apart = dest.Pixels != src.Pixels;
  for (int64_t row = 0; row < ys.Length; ++row) {
    uint32_t* to = dest.Pixels + (ys.Dest + row) * dest.Width + xs.Dest;
    const uint32_t* from = src.Pixels + (ys.Src + row) * src.Width + xs.Src;
    if (apart) {
      BlendApartRow(to, from, xs.Length, combine);
    } else {
      BlendRow(to, from, xs.Length, combine);
    }
  }
}

// The plain copy, which every block of every pass takes: whole rows at memory speed.
void Copy(Surface dest, Surface src, Span xs, Span ys) {
  for (int64_t row = 0; row < ys.Length; ++row) {
    const uint32_t* from = src.Pixels + (ys.Src + row) * src.Width + xs.Src;
    std::copy_n(from, xs.Length, dest.Pixels + (ys.Dest + row) * dest.Width + xs.Dest);
  }
}

}  // namespace

int32_t BitBlt(Surface hDestDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
               Surface hSrcDC, int32_t xSrc, int32_t ySrc, int32_t dwRop) {
  const Span xs = Clip(x, xSrc, nWidth, hDestDC.Width, hSrcDC.Width);
  const Span ys = Clip(y, ySrc, nHeight, hDestDC.Height, hSrcDC.Height);
  switch (dwRop) {
    case SRCCOPY:
      Copy(hDestDC, hSrcDC, xs, ys);
      return 1;
    case SRCAND:
      Blend(hDestDC, hSrcDC, xs, ys, [](uint32_t d, uint32_t s) { return d & s; });
      return 1;
    case SRCPAINT:
      Blend(hDestDC, hSrcDC, xs, ys, [](uint32_t d, uint32_t s) { return d | s; });
      return 1;
    default:
      return 0;
  }
}
