#pragma once

#include <filesystem>

#include "app/cli/CommandLine.h"

// The level directory of --dir exists and is a directory; if not, a fault that says so.
void CheckLevelDirectory(const std::filesystem::path& dir);

// Every file the run is to write at its end (--png) can be written there: its directory exists
// and takes new files. Checked before the first pass, so a run of hours does not end in a path
// that never could be written; a fault names the path as given and the reason. Standard output
// ("-") needs no check.
void CheckOutputPaths(const Options& options);
