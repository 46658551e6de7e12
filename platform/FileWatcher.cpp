#include "platform/FileWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Fault.h"

namespace {

using namespace std::chrono_literals;

// A burst of changes is over after this long without another one: an editor's save of
// temporary file, rename and attributes comes well within it.
constexpr auto kQuietTime = 10ms;
// A burst that goes on is reported anyway after this long, so a reload never waits for
// a writer that keeps writing.
constexpr auto kLongestBurst = 250ms;

// Writes in place, renames in either direction, deletions and creations: every way an editor
// or a shell changes what a file name holds.
constexpr uint32_t kWatchedEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

}  // namespace

FileWatcher::FileWatcher(const std::filesystem::path& directory, std::vector<std::string> names)
    : names_(std::move(names)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    throw Fault("cannot watch " + directory.string() + " for changes: " + std::strerror(errno));
  }
  if (inotify_add_watch(fd_, directory.c_str(), kWatchedEvents | IN_ONLYDIR) < 0) {
    const int error = errno;
    close(fd_);
    throw Fault("cannot watch " + directory.string() + " for changes: " + std::strerror(error));
  }
}

FileWatcher::~FileWatcher() {
  close(fd_);
}

bool FileWatcher::Changed() {
  const Clock::time_point now = Clock::now();
  if (ReadEvents()) {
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

bool FileWatcher::ReadEvents() {
  bool watched = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) return watched;  // EAGAIN: nothing more is pending
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events were lost when the queue overflowed: any of them may have been ours.
      if ((event->mask & IN_Q_OVERFLOW) != 0) watched = true;
      if (event->len == 0) continue;
      const std::string name(event->name);  // padded with zero bytes
      watched = watched || std::find(names_.begin(), names_.end(), name) != names_.end();
    }
  }
}
