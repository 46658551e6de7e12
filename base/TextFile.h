#pragma once

#include <filesystem>
#include <fstream>

// Opens a file for reading, or throws a fault that names it and says why it cannot be read.
std::ifstream OpenForReading(const std::filesystem::path& path);

// How a file is named in messages: the path as the program was given it.
std::string FileLabel(const std::filesystem::path& path);
