#include "base/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/Fault.h"

namespace {

// What a file that is not a regular one is, for a message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

// An open file descriptor, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Fault FileTooLarge(const std::string& label) {
  return Fault(FaultPlace{label},
               "the file is larger than " + std::to_string(kLargestInputFile >> 20) + " MiB");
}

std::string FileLabel(const std::filesystem::path& path) {
  return path.string();
}

std::ifstream OpenForReading(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw Fault(FaultPlace{FileLabel(path)}, "cannot read: it is a directory, not a file");
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int reason = errno != 0 ? errno : ENOENT;
    throw Fault(FaultPlace{FileLabel(path)}, std::string("cannot open: ") + std::strerror(reason));
  }
  return file;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  // Opened without waiting, so that a named pipe nobody writes to is refused at once instead of
  // holding the program before its first word; what was opened is what is looked at.
  const OpenFile file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Fd() < 0)
    throw Fault(FaultPlace{FileLabel(path)}, std::string("cannot open: ") + std::strerror(errno));
  struct stat status {};
  if (fstat(file.Fd(), &status) != 0) {
    throw Fault(FaultPlace{FileLabel(path)}, std::string("cannot read: ") + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    throw Fault(FaultPlace{FileLabel(path)}, "cannot read: it is a directory, not a file");
  }
  if (!S_ISREG(status.st_mode)) {
    throw Fault(FaultPlace{FileLabel(path)}, std::string("cannot read: it is ") +
                                                 KindOf(status.st_mode) + ", not a regular file");
  }
  std::string bytes;
  std::string chunk(size_t{1} << 16, '\0');
  for (;;) {
    const ssize_t count = read(file.Fd(), chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0)
      throw Fault(FaultPlace{FileLabel(path)}, std::string("cannot read: ") + std::strerror(errno));
    if (count == 0) return bytes;
    bytes.append(chunk, 0, static_cast<size_t>(count));
    if (bytes.size() > kLargestInputFile) throw FileTooLarge(FileLabel(path));
  }
}
