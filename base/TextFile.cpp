#include "base/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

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

}  // namespace

Fault FileTooLarge(const std::string& label) {
  return Fault(FaultPlace{label},
               "the file is larger than " + std::to_string(kLargestInputFile >> 20) + " MiB");
}

std::string FileLabel(const std::filesystem::path& path) {
  return path.string();
}

namespace {

// Opens path without waiting, so that a named pipe nobody writes to is refused at once instead
// of holding the program before its first word; what was opened is what is looked at. The
// descriptor of a regular file; else -1, with errno, or with why when it is something else.
int OpenRegular(const std::filesystem::path& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    why = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    why = "it is a directory, not a file";
  } else if (!S_ISREG(status.st_mode)) {
    why = std::string("it is ") + KindOf(status.st_mode) + ", not a regular file";
  }
  if (why.empty()) return fd;
  close(fd);
  return -1;
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path) : label_(FileLabel(path)) {
  std::string why;
  fd_ = OpenRegular(path, why);
  if (fd_ >= 0) return;
  if (why.empty()) {
    throw Fault(FaultPlace{label_}, std::string("cannot open: ") + std::strerror(errno));
  }
  throw Fault(FaultPlace{label_}, "cannot read: " + why);
}

std::optional<InputFile> InputFile::IfRegular(const std::filesystem::path& path, int& error) {
  std::string why;
  const int fd = OpenRegular(path, why);
  error = fd < 0 && why.empty() ? errno : 0;
  if (fd < 0) return std::nullopt;
  return InputFile(fd, FileLabel(path));
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), label_(std::move(other.label_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    label_ = std::move(other.label_);
  }
  return *this;
}

size_t InputFile::Read(char* bytes, size_t size) {
  for (;;) {
    const ssize_t count = read(fd_, bytes, size);
    if (count >= 0) return static_cast<size_t>(count);
    if (errno != EINTR) {
      throw Fault(FaultPlace{label_}, std::string("cannot read: ") + std::strerror(errno));
    }
  }
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  InputFile file(path);
  std::string bytes;
  std::string chunk(size_t{1} << 16, '\0');
  for (;;) {
    const size_t count = file.Read(chunk.data(), chunk.size());
    if (count == 0) return bytes;
    bytes.append(chunk, 0, count);
    if (bytes.size() > kLargestInputFile) throw FileTooLarge(FileLabel(path));
  }
}

namespace {

// Reads until size bytes are in or the file ends; how many.
size_t ReadFully(InputFile& file, char* bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    const size_t count = file.Read(bytes + got, size - got);
    if (count == 0) break;
    got += count;
  }
  return got;
}

}  // namespace

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  InputFile one(a), other(b);
  std::string x(size_t{1} << 16, '\0'), y(x.size(), '\0');
  for (;;) {
    const size_t got = ReadFully(one, x.data(), x.size());
    if (ReadFully(other, y.data(), y.size()) != got || x.compare(0, got, y, 0, got) != 0) {
      return false;
    }
    if (got < x.size()) return true;  // both ended here
  }
}
