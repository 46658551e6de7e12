// Loaded into the real program (LD_PRELOAD) by the save tests: it writes down, in order, each
// write, flush and rename the program makes of a file in one directory, so that a test can see
// that a save reaches the disk before it replaces the old file. Everything is passed on to the
// C library unchanged.
//   VANTLE_DISK_CALLS        the file the calls are written down in, one a line
//   VANTLE_DISK_CALLS_UNDER  the directory whose files (and itself) are watched

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  return length < 0 ? std::string() : std::string(path, static_cast<size_t>(length));
}

bool Watched(const std::string& path) {
  const char* under = std::getenv("VANTLE_DISK_CALLS_UNDER");
  if (under == nullptr || *under == '\0') return false;
  const size_t size = std::strlen(under);
  return path.compare(0, size, under) == 0 && (path.size() == size || path[size] == '/');
}

// Written with the system call itself, so that the log is not a write of its own.
void Note(const std::string& line) {
  const char* log = std::getenv("VANTLE_DISK_CALLS");
  if (log == nullptr) return;
  const int fd = static_cast<int>(
      syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd < 0) return;
  const std::string text = line + "\n";
  syscall(SYS_write, fd, text.data(), text.size());
  syscall(SYS_close, fd);
}

void NoteFd(const char* call, int fd) {
  const std::string path = PathOf(fd);
  if (Watched(path)) Note(std::string(call) + " " + path);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  NoteFd("write", fd);
  return next(fd, bytes, count);
}

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  NoteFd("fsync", fd);
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  NoteFd("fsync", fd);
  return next(fd);
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  const int result = next(from, to);
  if (result == 0 && Watched(to)) Note(std::string("rename ") + from + " " + to);
  return result;
}

}  // extern "C"
