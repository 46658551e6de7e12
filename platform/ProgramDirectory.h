#pragma once

#include <filesystem>

// The directory that holds the running program. A failure to find it is a fault.
std::filesystem::path ProgramDirectory();
