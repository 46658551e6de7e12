#include "base/TextFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/Fault.h"

std::string FileLabel(const std::filesystem::path& path) {
  return path.string();
}

std::ifstream OpenForReading(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw Fault(FileLabel(path) + ": cannot read: it is a directory, not a file");
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int reason = errno != 0 ? errno : ENOENT;
    throw Fault(FileLabel(path) + ": cannot open: " + std::strerror(reason));
  }
  return file;
}
