#include "platform/FileWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/Fault.h"

namespace {

using namespace std::chrono_literals;

// A burst of changes is over after this long without another one: an editor's save of
// temporary file, rename and attributes comes well within it.
constexpr auto kQuietTime = 10ms;
// A burst that goes on is reported anyway after this long, so a reload never waits for
// a writer that keeps writing.
constexpr auto kLongestBurst = 250ms;
// How often the directory's name is looked up while it is watched: a directory that goes
// without an event of its own (a directory above it renamed) is found gone this late at most.
constexpr auto kLookEvery = 100ms;

// Writes in place, renames in either direction, deletions and creations: every way an editor
// or a shell changes what a file name holds. And the directory itself removed or renamed.
constexpr uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                    IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
// The directory watched is no longer the one of that name: removed (or replaced by a rename
// over it), renamed away, or its file system unmounted.
constexpr uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

[[noreturn]] void ThrowCannotWatch(const std::filesystem::path& directory, int error) {
  throw Fault("cannot watch " + directory.string() + " for changes: " + std::strerror(error));
}

}  // namespace

FileWatcher::FileWatcher(const std::filesystem::path& directory, std::vector<std::string> names)
    : directory_(directory), names_(std::move(names)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) ThrowCannotWatch(directory_, errno);
  if (!Watch()) {
    const int error = errno;
    close(fd_);
    ThrowCannotWatch(directory_, error);
  }
  lastLooked_ = Clock::now();
}

FileWatcher::~FileWatcher() {
  close(fd_);
}

bool FileWatcher::Changed() {
  const Clock::time_point now = Clock::now();
  const bool changed = ReadEvents();
  if (FollowDirectory(now) || changed) {
    if (!burstBegan_) burstBegan_ = now;
    lastChange_ = now;
  }
  if (!burstBegan_) return false;
  if (now - lastChange_ < kQuietTime && now - *burstBegan_ < kLongestBurst) return false;
  burstBegan_.reset();
  return true;
}

void FileWatcher::Forget() {
  ReadEvents();
  burstBegan_.reset();
}

std::optional<std::string> FileWatcher::Notice() {
  return std::exchange(notice_, std::nullopt);
}

bool FileWatcher::ReadEvents() {
  bool watched = false;
  bool gone = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;  // EAGAIN: nothing more is pending
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events were lost when the queue overflowed: any of them may have been ours.
      if ((event->mask & IN_Q_OVERFLOW) != 0) watched = true;
      // The last words of a watch already stopped, on a directory that went.
      if (event->wd != watch_ || watch_ < 0) continue;
      if ((event->mask & kDirectoryGone) != 0) gone = true;
      if (event->len == 0) continue;
      const std::string name(event->name);  // padded with zero bytes
      watched = watched || std::find(names_.begin(), names_.end(), name) != names_.end();
    }
  }
  if (gone) Lose();
  return watched;
}

bool FileWatcher::FollowDirectory(Clock::time_point now) {
  if (watch_ >= 0) {
    if (now - lastLooked_ < kLookEvery) return false;
    lastLooked_ = now;
    struct stat status {};
    if (stat(directory_.c_str(), &status) == 0 && status.st_dev == device_ &&
        status.st_ino == inode_) {
      return false;
    }
    Lose();
  }
  // Gone: looked for at every call, which costs one failing call, so that it is followed again
  // as soon as it is back.
  if (!Watch()) return false;
  notice_ = "the level directory " + directory_.string() +
            (notice_ ? " was replaced: reading the level from the new one"
                     : " is back: reading the level again");
  return true;
}

bool FileWatcher::Watch() {
  const int watch = inotify_add_watch(fd_, directory_.c_str(), kWatchedEvents | IN_ONLYDIR);
  if (watch < 0) return false;
  struct stat status {};
  if (stat(directory_.c_str(), &status) != 0) {
    const int error = errno;
    inotify_rm_watch(fd_, watch);
    errno = error;
    return false;
  }
  // Should another directory have taken the name in between, the one watched is the one that
  // went: its event stops the watch, and the new one is watched then.
  watch_ = watch;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  return true;
}

void FileWatcher::Lose() {
  inotify_rm_watch(fd_, watch_);  // the kernel may have stopped it already: nothing to do then
  watch_ = -1;
  notice_ = "the level directory " + directory_.string() +
            " is gone: its files are followed again once it is back";
}
