#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Fault.h"

// The largest file the program reads: no map or definition comes near it, and a larger one is
// refused before it can take the memory.
inline constexpr size_t kLargestInputFile = size_t{16} << 20;

// Opens a file for reading, or throws a fault that names it and says why it cannot be read.
std::ifstream OpenForReading(const std::filesystem::path& path);

// How a file is named in messages: the path as the program was given it.
std::string FileLabel(const std::filesystem::path& path);

// The whole file as bytes, or a fault that names it and says why it cannot be read. A file
// larger than kLargestInputFile is refused before it can take the memory, and anything but a
// regular file (a directory, a named pipe, a device) is refused at once, before a byte is read.
std::string ReadWholeFile(const std::filesystem::path& path);

// The fault for bytes larger than kLargestInputFile, naming the file by its label.
Fault FileTooLarge(const std::string& label);
