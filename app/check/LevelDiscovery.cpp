#include "app/check/LevelDiscovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <system_error>
#include <utility>

#include "base/Fault.h"
#include "base/TextFile.h"
#include "playfield/Level.h"

namespace {

// levels/room/ and levels/./room are levels/room.
std::filesystem::path Named(const std::filesystem::path& dir) {
  std::filesystem::path name = dir.lexically_normal();
  if (name.filename().empty() && name.has_parent_path()) name = name.parent_path();
  return name;
}

bool IsLevel(const std::filesystem::path& dir) {
  std::error_code error;
  return std::filesystem::exists(dir / kMapFileName, error) &&
         std::filesystem::exists(dir / kEnemyFileName, error);
}

// Whether the name leads to its directory through no symbolic link.
bool Direct(const std::filesystem::path& name) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(name, error);
  return !error && real == std::filesystem::absolute(name, error).lexically_normal();
}

// One name for each directory, however many links lead to it: the name that goes through no
// link when there is one, else the first in name order. names is sorted; so is the answer.
std::vector<std::filesystem::path> OncePerDirectory(
    const std::vector<std::filesystem::path>& names) {
  std::vector<std::filesystem::path> once;
  std::map<std::pair<dev_t, ino_t>, size_t> seen;  // a directory's place in once
  for (const std::filesystem::path& name : names) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) {
      once.push_back(name);
      continue;
    }
    const auto [at, isNew] = seen.try_emplace({status.st_dev, status.st_ino}, once.size());
    if (isNew) {
      once.push_back(name);
    } else if (!Direct(once[at->second]) && Direct(name)) {
      once[at->second] = name;
    }
  }
  std::sort(once.begin(), once.end(),
            [](const auto& a, const auto& b) { return a.string() < b.string(); });
  return once;
}

}  // namespace

std::vector<std::filesystem::path> FindLevels(const std::vector<std::filesystem::path>& dirs) {
  std::vector<std::filesystem::path> levels;
  for (const std::filesystem::path& dir : dirs) {
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
      throw Fault(FileLabel(dir) + (std::filesystem::exists(dir, error)
                                        ? ": not a directory of levels"
                                        : ": no such directory"));
    }
    const size_t before = levels.size();
    if (IsLevel(dir)) levels.push_back(Named(dir));
    // Symbolic links to directories are not followed: a link back up would never end.
    std::filesystem::recursive_directory_iterator it(
        dir, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error) && IsLevel(it->path())) {
        levels.push_back(Named(it->path()));
      }
    }
    if (levels.size() == before)
      throw Fault(FileLabel(dir) + ": holds no level (map.txt and plonket.xml)");
  }
  std::sort(levels.begin(), levels.end(),
            [](const auto& a, const auto& b) { return a.string() < b.string(); });
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return OncePerDirectory(levels);
}
