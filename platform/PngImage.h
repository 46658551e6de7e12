#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/Picture.h"

// Decodes a PNG image (any bit depth or colour type; transparency is dropped) into a picture
// with the given background colour. A broken image is a fault.
Picture DecodePng(const unsigned char* bytes, size_t size, uint32_t backColor);

// Writes the picture's persistent image as a 24-bit PNG file, or to standard output when path
// is "-". A failure to write is a fault.
void WritePng(const std::filesystem::path& path, const Picture& picture);
