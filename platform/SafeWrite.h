#pragma once

#include <filesystem>
#include <string_view>

// Replaces the file at path with bytes so that the old file stays whole whatever goes wrong: the
// bytes go to a new file beside it, made under a name of its own that no file had, are flushed
// to the disk, and only then is the new file renamed over the old one and the directory flushed.
// A failure (a directory that cannot be written, a full disk) is a fault naming the file and the
// reason, and leaves the old file as it was and no new file. A symbolic link at path is followed
// (the link stays, the file it names is replaced); a device or a pipe, which cannot be
// replaced, is written as it stands.
void SafeWrite(const std::filesystem::path& path, std::string_view bytes);

// Where the bytes for path land: through a symbolic link, the file it names, so that the link
// stays.
std::filesystem::path SafeWriteDestination(const std::filesystem::path& path);

// The permissions of the file at path, which a file written anew in its place keeps; a new
// file gets the usual ones, less what the user's file mode mask takes away.
unsigned SafeWriteMode(const std::filesystem::path& path);

// Creates a new file beside path, open for writing, under a name no file had
// (.NAME.vantle-XXXXXX) and with path's permissions, and puts its name in created; -1, with
// errno set, when it cannot.
int CreateBeside(const std::filesystem::path& path, std::filesystem::path& created);

// Writes bytes as a new file at path, never replacing one: the bytes go to a new file beside
// it and are flushed to the disk, and the file then takes its name only if no file has it. A
// file of that name (made even a moment before), or any other failure, is a fault naming the
// file, and leaves no new file.
void SafeCreate(const std::filesystem::path& path, std::string_view bytes);
