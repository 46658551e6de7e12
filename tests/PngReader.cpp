/*
 * Decodes a PNG through libpng's simplified API into packed RGB bytes, which ReadPixels then
 * folds, three at a time, into one integer per pixel.
 */
#include "tests/PngReader.h"

#include <gtest/gtest.h>

std::vector<png_byte> ReadRgb(const std::filesystem::path& path, png_uint_32& width,
                              png_uint_32& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  // Set after the header is read, which fills in the file's own format; the buffer size and the
  // final read both go by it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  width = image.width;
  height = image.height;
  png_image_free(&image);
  return rgb;
}

std::vector<uint32_t> ReadPixels(const std::filesystem::path& path, png_uint_32& width,
                                 png_uint_32& height) {
  const std::vector<png_byte> rgb = ReadRgb(path, width, height);
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Bytes 0x12, 0x34, 0x56 become 0x123456.
    pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
  return pixels;
}
