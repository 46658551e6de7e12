#include "platform/PngImage.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Fault.h"
#include "platform/SafeWrite.h"

namespace {

// libpng's image structure, freed however the decoding ends, a fault thrown past it included.
struct PngImageGuard {
  png_image image{};
  PngImageGuard() { image.version = PNG_IMAGE_VERSION; }
  ~PngImageGuard() { png_image_free(&image); }
};

[[noreturn]] void PngFault(const std::string& what, const png_image& image) {
  throw Fault(what + ": " + image.message);
}

}  // namespace

Picture DecodePng(const unsigned char* bytes, size_t size, uint32_t backColor) {
  PngImageGuard guard;
  png_image& image = guard.image;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) PngFault("broken picture", image);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    PngFault("broken picture", image);
  }
  Picture picture(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), backColor);
  const png_byte* pixel = rgb.data();
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x, pixel += 3) {
      picture.SetPixel(x, y, uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2]);
    }
  }
  return picture;
}

namespace {

// "-": the picture goes to standard output, whole, as it would go into a file.
void WriteToStandardOutput(std::string_view bytes) {
  for (size_t written = 0; written < bytes.size();) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      throw Fault(std::string("standard output: cannot write the picture: ") +
                  std::strerror(count < 0 ? errno : EIO));
    }
    written += static_cast<size_t>(count);
  }
}

}  // namespace

void WritePng(const std::filesystem::path& path, const Picture& picture) {
  std::vector<png_byte> rgb;
  rgb.reserve(picture.Pixels().size() * 3);
  for (uint32_t color : picture.Pixels()) {
    rgb.insert(rgb.end(), {static_cast<png_byte>(color >> 16), static_cast<png_byte>(color >> 8),
                           static_cast<png_byte>(color)});
  }
  PngImageGuard guard;
  png_image& image = guard.image;
  image.width = static_cast<png_uint_32>(picture.Width());
  image.height = static_cast<png_uint_32>(picture.Height());
  image.format = PNG_FORMAT_RGB;
  // Encoded in memory first, then put in place whole: a reader never sees half a picture, and
  // a failed write leaves the file that was there.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    throw Fault(path.string() + ": cannot write the picture: " + image.message);
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
    throw Fault(path.string() + ": cannot write the picture: " + image.message);
  }
  bytes.resize(size);
  if (path == "-") {
    WriteToStandardOutput(bytes);
  } else {
    SafeWrite(path, bytes);
  }
}
