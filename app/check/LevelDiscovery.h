#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A level found, or a directory that may hold one but that the checks cannot go into, with why
// ("cannot enter: Permission denied", "a link to a directory, not followed").
struct FoundLevel {
  std::filesystem::path Path;
  std::string Skipped;  // empty for a level to check
};

// Every level under the directories, found recursively: a directory that holds both map.txt
// and plonket.xml. Each is named as found from the directory given (levels/room), and the
// list is sorted by that name, without repeats: a directory that symbolic links lead to by
// several names is one level, under the name that goes through no link when it has one. Links
// met inside a directory are not followed: one to a level, or to a directory holding a level,
// found by no other name, and a directory that cannot be entered, are in the list as skipped,
// never left out unsaid. A
// directory that does not exist or holds no level is a Fault naming it: the command line is
// wrong.
std::vector<FoundLevel> FindLevels(const std::vector<std::filesystem::path>& dirs);

// The K-th of N slices of the levels found (K from 1): every N-th in name order from the K-th
// on, so that N jobs, each given one K, check every level exactly once on any machine.
std::vector<FoundLevel> Slice(const std::vector<FoundLevel>& levels, int32_t k, int32_t n);
