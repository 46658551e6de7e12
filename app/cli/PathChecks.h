#pragma once

#include <filesystem>
#include <vector>

#include "app/cli/CommandLine.h"

// The level directory of --dir exists and is a directory; if not, a fault that says so.
void CheckLevelDirectory(const std::filesystem::path& dir);

// Every file the run is to write at its end (--png) or beside itself until its end (--gif) can
// be written there: its directory exists and takes new files. Checked before the first pass, so
// that a run of hours does not end in a path that never could be written; a fault names the
// path as given and the reason. Standard output ("-") needs no check.
void CheckOutputPaths(const Options& options);

// The --junit report of the levels can be written at report, checked before any level is:
// its directory exists and takes new files, it is none of the files the levels' checks read,
// and a file already there is an earlier report, never something that would be lost. A fault
// names the path as given and the reason.
void CheckReportPath(const std::filesystem::path& report,
                     const std::vector<std::filesystem::path>& levels);
