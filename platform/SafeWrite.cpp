#include "platform/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Fault.h"

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& doing, int error) {
  throw Fault("cannot save " + path.string() + ": " + doing + ": " + std::strerror(error));
}

// Writes bytes into an open file, whole; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view bytes) {
  for (size_t written = 0; written < bytes.size();) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = EIO;
      return false;
    }
    written += static_cast<size_t>(count);
  }
  return true;
}

// A device, a pipe or the like cannot be replaced by renaming (and must not be): it is written
// as it stands.
void WriteInPlace(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) Fail(path, "cannot open it", errno);
  if (!WriteAll(fd, bytes)) {
    const int error = errno;
    close(fd);
    Fail(path, "cannot write", error);
  }
  if (close(fd) != 0) Fail(path, "cannot close", errno);
}

// The rename is only lasting once the directory that holds it is on the disk too. A directory
// this program may not read, or a file system that does not flush directories (EINVAL), is
// left as it is; a directory that fails to reach the disk is a fault.
void FlushDirectory(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (fsync(fd) != 0 && errno != EINVAL) {
    const int error = errno;
    close(fd);
    Fail(path, "saved, but cannot flush its directory to the disk", error);
  }
  close(fd);
}

}  // namespace

std::filesystem::path SafeWriteDestination(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
}

unsigned SafeWriteMode(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0644 & ~mask;
}

int CreateBeside(const std::filesystem::path& path, std::filesystem::path& created) {
  // A name no file had, made by this call alone: nothing planted beside the file (a link to
  // somewhere else, above all) can take the bytes.
  std::string name =
      (path.parent_path() / ("." + path.filename().string() + ".vantle-XXXXXX")).string();
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (fchmod(fd, static_cast<mode_t>(SafeWriteMode(path))) != 0) {
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return -1;
  }
  created = name;
  return fd;
}

namespace {

// Writes bytes into a new file beside path, flushed to the disk and closed, and returns its
// name; whatever fails, the new file goes again and a fault names path and the reason.
std::filesystem::path WriteBeside(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary;
  const int fd = CreateBeside(path, temporary);
  if (fd < 0) Fail(path, "cannot create a new file beside it", errno);
  const auto abandon = [&](const std::string& doing) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    Fail(path, doing, error);
  };
  if (!WriteAll(fd, bytes)) abandon("cannot write");
  if (fsync(fd) != 0) abandon("cannot flush to the disk");
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    Fail(path, "cannot close", error);
  }
  return temporary;
}

}  // namespace

void SafeWrite(const std::filesystem::path& asked, std::string_view bytes) {
  const std::filesystem::path path = SafeWriteDestination(asked);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    WriteInPlace(path, bytes);
    return;
  }
  // The old file stays until the whole new one is on the disk.
  const std::filesystem::path temporary = WriteBeside(path, bytes);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    Fail(path, "cannot rename the new file over it", error);
  }
  FlushDirectory(path);
}

void SafeCreate(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = WriteBeside(path, bytes);
  // A link, unlike a rename, fails when a file of that name is there: one made meanwhile by
  // another program stays as it is.
  const int linked = link(temporary.c_str(), path.c_str());
  const int error = errno;
  unlink(temporary.c_str());
  if (linked != 0) {
    Fail(path, error == EEXIST ? "a file of that name is there" : "cannot make it", error);
  }
  FlushDirectory(path);
}

NewFileBeside::NewFileBeside(const std::filesystem::path& path)
    : destination_(SafeWriteDestination(path)) {
  const std::filesystem::path parent =
      destination_.has_parent_path() ? destination_.parent_path() : ".";
  unnamed_ = open(parent.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed_ >= 0) {
    name_ = "/proc/self/fd/" + std::to_string(unnamed_);
    // Without /proc the file has no name to be opened by.
    if (fchmod(unnamed_, static_cast<mode_t>(SafeWriteMode(destination_))) == 0 &&
        access(name_.c_str(), W_OK) == 0) {
      return;
    }
    close(unnamed_);
    unnamed_ = -1;
  }
  // A file system without unnamed files (or no /proc): a file of a name of its own.
  const int fd = CreateBeside(destination_, name_);
  if (fd < 0) Fail(destination_, "cannot create a new file beside it", errno);
  close(fd);
  named_ = true;
}

NewFileBeside::~NewFileBeside() {
  if (unnamed_ >= 0) close(unnamed_);
  if (named_) unlink(name_.c_str());
}

void NewFileBeside::Replace() {
  if (named_) {
    const int fd = open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
      const int error = errno;
      if (fd >= 0) close(fd);
      Fail(destination_, "cannot flush the new file to the disk", error);
    }
    close(fd);
    if (std::rename(name_.c_str(), destination_.c_str()) != 0) {
      Fail(destination_, "cannot rename the new file over it", errno);
    }
    named_ = false;
  } else {
    if (fsync(unnamed_) != 0) Fail(destination_, "cannot flush the new file to the disk", errno);
    // The file gets a name no file had beside the old one, only to be renamed over it.
    std::filesystem::path linked;
    const int fd = CreateBeside(destination_, linked);
    if (fd < 0) Fail(destination_, "cannot create a new file beside it", errno);
    close(fd);
    unlink(linked.c_str());
    if (linkat(AT_FDCWD, name_.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      Fail(destination_, "cannot give the new file a name", errno);
    }
    if (std::rename(linked.c_str(), destination_.c_str()) != 0) {
      const int error = errno;
      unlink(linked.c_str());
      Fail(destination_, "cannot rename the new file over it", error);
    }
  }
  FlushDirectory(destination_);
}
