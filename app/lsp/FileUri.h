#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The path of a "file://" URI, its %XX escapes undone; nothing for any other URI (an unsaved
// "untitled:" buffer), or one whose escapes are broken.
std::optional<std::filesystem::path> PathOfUri(const std::string& uri);

// The "file://" URI of an absolute path, escaping what a URI's path may not hold.
std::string UriOfPath(const std::filesystem::path& path);
