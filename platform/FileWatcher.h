#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Watches a level directory for changes to some of its files, so that a running window can read
// the level again after the designer saves it. The directory is watched rather than the files,
// because an editor saves by writing a temporary file and renaming it over the old one. The
// directory itself is followed by its name: removed, renamed away or replaced, it is watched
// again once a directory of that name is back.
class FileWatcher {
 public:
  // Watches the named files in the directory. A directory that cannot be watched is a fault.
  FileWatcher(const std::filesystem::path& directory, std::vector<std::string> names);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Never waits. True once after a watched file was written, renamed over, deleted, created or
  // moved away, or the directory came back, when the burst of changes has settled (or has
  // lasted long enough): a save that touches a file many times gives one true.
  bool Changed();

  // Drops every change seen so far, so that a file this program wrote itself reads as unchanged.
  void Forget();

  // Once, the words for the designer when Changed found the directory gone or back again;
  // nothing otherwise.
  std::optional<std::string> Notice();

 private:
  using Clock = std::chrono::steady_clock;

  // Reads every pending event; true when one of them is about a watched file. An event that
  // says the directory itself went stops the watch.
  bool ReadEvents();

  // Looks whether the directory is still the one watched, and watches it again once it is back
  // when it is not: true when it came back.
  bool FollowDirectory(Clock::time_point now);

  // Watches the directory of that name as it is now; false while there is none.
  bool Watch();

  // The directory went: stops the watch and tells the designer.
  void Lose();

  std::filesystem::path directory_;
  int fd_ = -1;
  int watch_ = -1;    // the watch on the directory; -1 while the directory is gone
  dev_t device_ = 0;  // the directory watched, to tell it from another of the same name
  ino_t inode_ = 0;
  std::vector<std::string> names_;
  std::optional<Clock::time_point> burstBegan_;  // the first change not yet reported
  Clock::time_point lastChange_;
  Clock::time_point lastLooked_;  // when the directory's name was last looked up
  std::optional<std::string> notice_;
};
