#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Every level under the directories, found recursively: a directory that holds both map.txt
// and plonket.xml. Each is named as found from the directory given (levels/room), and the
// list is sorted by that name, without repeats: a directory that symbolic links lead to by
// several names is one level, under the name that goes through no link when it has one. A
// directory that does not exist or holds no level is a Fault naming it: the command line is
// wrong.
std::vector<std::filesystem::path> FindLevels(const std::vector<std::filesystem::path>& dirs);
