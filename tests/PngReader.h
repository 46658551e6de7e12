#pragma once

// PNG files read back with libpng itself, so that a fault shared by our writer and a reader of
// our own (red and blue swapped in both) cannot hide.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

// The file's pixels as libpng reads them, three bytes each: red, green, blue.
std::vector<png_byte> ReadRgb(const std::filesystem::path& path, png_uint_32& width,
                              png_uint_32& height);

// The same pixels as 0x00RRGGBB, row by row, as a Picture holds them.
std::vector<uint32_t> ReadPixels(const std::filesystem::path& path, png_uint_32& width,
                                 png_uint_32& height);
