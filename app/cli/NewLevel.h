#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

// --new DIR: makes DIR (or uses it as it is) and writes into it a level to start from: a room
// with walls and a floor, an enemy that paces along it, and a definition that explains itself
// in comments. A level file already in DIR is never replaced: it is kept, and named; when both
// are there, nothing is made. Says what was made on out, what went wrong on err, and returns the
// exit status: 0 when DIR holds a whole level, 2 when DIR already held one or is no directory, 1
// when a file could not be made.
int MakeNewLevel(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

// What to say of a directory a window is to follow when it lacks a level file: that --new
// makes the level (or the file missing) to start from. Nothing when both files are there.
std::optional<std::string> MissingLevelHint(const std::filesystem::path& dir);
