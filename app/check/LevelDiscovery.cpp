#include "app/check/LevelDiscovery.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  // A trailing slash survives lexically_normal as an empty filename; the parent path is the same
  // directory without it.
  if (name.filename().empty() && name.has_parent_path()) name = name.parent_path();
  return name;
}

// Both files must exist; the error_code overloads make a failed lookup count as absent instead of
// throwing.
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

using Identity = std::pair<dev_t, ino_t>;

bool IdentityOf(const std::filesystem::path& name, Identity& identity) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

// What one search finds: the levels, the links to levels it did not follow, the links to other
// directories (which may hold levels), and the directories it could not enter.
struct Search {
  std::vector<std::filesystem::path> Levels;
  std::vector<std::filesystem::path> Links;
  std::vector<std::filesystem::path> LinkedDirectories;
  std::vector<FoundLevel> Skipped;
};

// A link to a directory that is not a level, and the levels its directory holds, named through
// the link.
struct LinkedLevels {
  std::filesystem::path Link;
  std::vector<std::filesystem::path> Levels;
};

// The directory's entries, found recursively; a directory that cannot be entered is skipped
// unless it is a level itself (which its check then reads, or fails to).
void Walk(const std::filesystem::path& dir, bool isLevel, Search& found) {
  DIR* listing = access(dir.c_str(), R_OK | X_OK) == 0 ? opendir(dir.c_str()) : nullptr;
  if (!listing) {
    if (!isLevel) {
      found.Skipped.push_back(
          FoundLevel{Named(dir), std::string("cannot enter: ") + strerror(errno)});
    }
    return;
  }
  std::vector<std::filesystem::path> subdirectories;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::filesystem::path path = dir / name;
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0) continue;
    if (S_ISLNK(own.st_mode)) {
      // A link back up would never end: it is not followed, only looked at.
      struct stat target {};
      if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        (IsLevel(path) ? found.Links : found.LinkedDirectories).push_back(Named(path));
      }
    } else if (S_ISDIR(own.st_mode)) {
      subdirectories.push_back(path);
    }
  }
  closedir(listing);
  std::sort(subdirectories.begin(), subdirectories.end());
  for (const std::filesystem::path& sub : subdirectories) {
    const bool level = IsLevel(sub);
    if (level) found.Levels.push_back(Named(sub));
    Walk(sub, level, found);
  }
}

// One name for each directory, however many links lead to it: the name that goes through no
// link when there is one, else the first in name order. names is sorted; so is the answer.
std::vector<std::filesystem::path> OncePerDirectory(
    const std::vector<std::filesystem::path>& names) {
  std::vector<std::filesystem::path> once;
  std::map<Identity, size_t> seen;  // a directory's place in once
  for (const std::filesystem::path& name : names) {
    Identity identity;
    if (!IdentityOf(name, identity)) {
      once.push_back(name);
      continue;
    }
    const auto [at, isNew] = seen.try_emplace(identity, once.size());
    if (isNew) {
      once.push_back(name);
    } else if (!Direct(once[at->second]) && Direct(name)) {
      once[at->second] = name;
    }
  }
  return once;
}

bool ByName(const FoundLevel& a, const FoundLevel& b) {
  return a.Path.string() < b.Path.string();
}

}  // namespace

std::vector<FoundLevel> FindLevels(const std::vector<std::filesystem::path>& dirs) {
  Search found;
  std::vector<LinkedLevels> linked;  // the links to directories that hold levels
  for (const std::filesystem::path& dir : dirs) {
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
      throw Fault(FileLabel(dir) + (std::filesystem::exists(dir, error)
                                        ? ": not a directory of levels"
                                        : ": no such directory"));
    }
    const size_t before =
        found.Levels.size() + found.Links.size() + found.Skipped.size() + linked.size();
    const size_t linksBefore = found.LinkedDirectories.size();
    const bool level = IsLevel(dir);
    if (level) found.Levels.push_back(Named(dir));
    Walk(dir, level, found);
    // The directory a link leads to is looked through as the others are, without following the
    // links inside: whether it holds levels.
    for (size_t i = linksBefore; i < found.LinkedDirectories.size(); ++i) {
      Search inside;
      Walk(found.LinkedDirectories[i], false, inside);
      if (!inside.Levels.empty()) {
        linked.push_back(LinkedLevels{found.LinkedDirectories[i], std::move(inside.Levels)});
      }
    }
    if (found.Levels.size() + found.Links.size() + found.Skipped.size() + linked.size() == before)
      throw Fault(FileLabel(dir) + ": holds no level (map.txt and plonket.xml)");
  }
  std::vector<std::filesystem::path>& levels = found.Levels;
  std::sort(levels.begin(), levels.end(),
            [](const auto& a, const auto& b) { return a.string() < b.string(); });
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  std::vector<FoundLevel> answer;
  std::map<Identity, bool> checked;
  for (const std::filesystem::path& level : OncePerDirectory(levels)) {
    Identity identity;
    if (IdentityOf(level, identity)) checked[identity] = true;
    answer.push_back(FoundLevel{level, ""});
  }
  // A link to a level that is checked under another name says nothing more.
  for (const std::filesystem::path& link : found.Links) {
    Identity identity;
    if (IdentityOf(link, identity) && checked.count(identity) != 0) continue;
    answer.push_back(FoundLevel{link, "a link to a directory, not followed"});
  }
  // Nor does a link to a directory whose levels are all checked under other names (a link back
  // up, one to a directory given too). One that holds a level found by no other name is not
  // followed either, as links to levels are not: it is named, so that no level is left out
  // without a word.
  for (const LinkedLevels& link : linked) {
    const bool missed = std::any_of(link.Levels.begin(), link.Levels.end(), [&](const auto& level) {
      Identity identity;
      return !IdentityOf(level, identity) || checked.count(identity) == 0;
    });
    if (missed) {
      answer.push_back(FoundLevel{link.Link, "a link to a directory of levels, not followed"});
    }
  }
  answer.insert(answer.end(), found.Skipped.begin(), found.Skipped.end());
  std::sort(answer.begin(), answer.end(), ByName);
  answer.erase(
      std::unique(answer.begin(), answer.end(),
                  [](const FoundLevel& a, const FoundLevel& b) { return a.Path == b.Path; }),
      answer.end());
  return answer;
}

std::vector<FoundLevel> Slice(const std::vector<FoundLevel>& levels, int32_t k, int32_t n) {
  std::vector<FoundLevel> slice;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (static_cast<int64_t>(i % static_cast<size_t>(n)) == k - 1) slice.push_back(levels[i]);
  }
  return slice;
}
