#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Watches a level directory for changes to some of its files, so that a running window can read
// the level again after the designer saves it. The directory is watched rather than the files,
// because an editor saves by writing a temporary file and renaming it over the old one.
class FileWatcher {
 public:
  // Watches the named files in the directory. A directory that cannot be watched is a fault.
  FileWatcher(const std::filesystem::path& directory, std::vector<std::string> names);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Never waits. True once after a watched file was written, renamed over, deleted, created or
  // moved away, when the burst of changes has settled (or has lasted long enough): a save that
  // touches a file many times gives one true.
  bool Changed();

  // Drops every change seen so far, so that a file this program wrote itself reads as unchanged.
  void Forget();

 private:
  using Clock = std::chrono::steady_clock;

  // Reads every pending event; true when one of them is about a watched file.
  bool ReadEvents();

  int fd_ = -1;
  std::vector<std::string> names_;
  std::optional<Clock::time_point> burstBegan_;  // the first change not yet reported
  Clock::time_point lastChange_;
};
