#pragma once

#include <cstdint>

#include "platform/Picture.h"

// Raster operations of the blit, with their classic values.
inline constexpr int32_t SRCCOPY = 0x00CC0020;   // destination = source
inline constexpr int32_t SRCAND = 0x008800C6;    // destination = destination AND source
inline constexpr int32_t SRCPAINT = 0x00EE0086;  // destination = destination OR source

// Combines a width x height block of the source, from (xSrc, ySrc), with the destination at
// (x, y), bit by bit on 24-bit colour. Whatever falls outside the destination is cut off, and
// nothing outside the source is read: destination pixels without a source pixel stay as they
// are. Returns nonzero when the operation is known; the game ignores the result.
int32_t BitBlt(Surface hDestDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
               Surface hSrcDC, int32_t xSrc, int32_t ySrc, int32_t dwRop);
