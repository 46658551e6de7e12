#include "app/cli/PathChecks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/Fault.h"
#include "base/TextFile.h"

namespace {

// The errno for why a file could not be put at path, or 0 when it can. The file is written
// as the save writes it: through a link to the file it names; a device or a pipe in place; any
// other file replaced by a new one in its directory.
int CannotPutFileAt(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path where = path;
  if (std::filesystem::is_symlink(path, error)) {
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (!error) where = target;
  }
  const std::filesystem::file_status status = std::filesystem::status(where, error);
  if (std::filesystem::is_directory(status)) return EISDIR;
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return access(where.c_str(), W_OK) == 0 ? 0 : errno;
  }
  const std::filesystem::path directory =
      where.parent_path().empty() ? std::filesystem::path(".") : where.parent_path();
  const std::filesystem::file_status inside = std::filesystem::status(directory, error);
  if (error) return error.value();
  if (!std::filesystem::is_directory(inside)) return ENOTDIR;
  return access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

void CheckLevelDirectory(const std::filesystem::path& dir) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(dir, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw Fault(FileLabel(dir) + ": the level directory does not exist");
  }
  if (error) throw Fault(FileLabel(dir) + ": cannot open the level directory: " + error.message());
  if (!std::filesystem::is_directory(status)) {
    throw Fault(FileLabel(dir) +
                ": not a directory: --dir needs the directory that holds map.txt and plonket.xml");
  }
}

void CheckOutputPaths(const Options& options) {
  if (options.Png && *options.Png != "-") {
    if (const int error = CannotPutFileAt(*options.Png)) {
      throw Fault(FileLabel(*options.Png) + ": cannot write the picture: " + std::strerror(error));
    }
  }
}
