#include "base/TextFile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/Fault.h"

Fault FileTooLarge(const std::string& label) {
  return Fault(label + ": the file is larger than " + std::to_string(kLargestInputFile >> 20) +
               " MiB");
}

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

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file = OpenForReading(path);
  std::string bytes;
  std::string chunk(size_t{1} << 16, '\0');
  errno = 0;
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
    bytes.append(chunk, 0, static_cast<size_t>(file.gcount()));
    if (bytes.size() > kLargestInputFile) throw FileTooLarge(FileLabel(path));
  }
  if (file.bad()) {
    throw Fault(FileLabel(path) + ": cannot read: " + std::strerror(errno ? errno : EIO));
  }
  return bytes;
}
