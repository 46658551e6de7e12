#pragma once

#include <filesystem>
#include <string_view>

// Replaces the file at path with bytes so that the old file stays whole whatever goes wrong: the
// bytes go to a new file beside it, are flushed to the disk, and only then is the new file
// renamed over the old one. A failure (a directory that cannot be written, a full disk) is a
// fault naming the file and the reason, and leaves the old file as it was. A symbolic link is
// followed (the link stays, the file it names is replaced); a device or a pipe, which cannot be
// replaced, is written as it stands.
void SafeWrite(const std::filesystem::path& path, std::string_view bytes);

// The name of the new file SafeWrite writes beside path before the rename.
std::filesystem::path SafeWriteTemporary(const std::filesystem::path& path);

// Where the bytes for path land: through a symbolic link, the file it names, so that the link
// stays.
std::filesystem::path SafeWriteDestination(const std::filesystem::path& path);

// The permissions of the file at path, which a file written anew in its place keeps; a new
// file gets the usual ones.
unsigned SafeWriteMode(const std::filesystem::path& path);
