#include "app/cli/PathChecks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/check/LevelCheck.h"
#include "base/Fault.h"
#include "base/TextFile.h"
#include "playfield/Level.h"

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

// The file a write to path would replace: the one a link names, else path itself.
std::filesystem::path WrittenFile(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (!error) return target;
  }
  return path;
}

// Whether text begins as a JUnit report does: after an XML declaration, comments and blanks,
// a <testsuites> or <testsuite> element.
bool BeginsAsJunitReport(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (;;) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    std::string_view end;
    size_t opening = 0;  // the end is looked for past the opening: "<!-->" ends no comment
    if (text.substr(0, 2) == "<?") {
      end = "?>";
      opening = 2;
    } else if (text.substr(0, 4) == "<!--") {
      end = "-->";
      opening = 4;
    } else {
      break;
    }
    const size_t at = text.find(end, opening);
    if (at == std::string_view::npos) return false;
    text.remove_prefix(at + end.size());
  }
  for (const std::string_view root : {"<testsuites", "<testsuite"}) {
    if (text.substr(0, root.size()) == root && text.size() > root.size() &&
        std::string_view(" \t\r\n>/").find(text[root.size()]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Why the file at path may not be replaced by a report: it holds something other than a JUnit
// report, which would be lost, or what it holds cannot be read. Nothing when it may: nothing
// is there, an empty file, a report, or a device or a pipe, which is written in place.
std::optional<std::string> WhyNotReplaced(const std::filesystem::path& path) {
  const std::string cannot = "cannot read the file there to see that it is a report: ";
  int error = 0;
  std::optional<InputFile> file = InputFile::IfRegular(path, error);
  if (!file) {
    if (error == 0 || error == ENOENT) return std::nullopt;
    return cannot + std::strerror(error);
  }
  std::string head(4096, '\0');
  try {
    head.resize(file->Read(head.data(), head.size()));
  } catch (const Fault& fault) {
    return cannot + fault.Sentence();
  }
  if (head.empty() || BeginsAsJunitReport(head)) return std::nullopt;
  return "the file there is not a JUnit report, and the report would replace it; remove it or "
         "name another file";
}

// Whether path, once written, would be one of the files --test reads in the level dir.
bool IsFileOfLevel(const std::filesystem::path& path, const std::filesystem::path& dir) {
  const std::string name = path.filename().string();
  if (name != kMapFileName && name != kEnemyFileName && name != kExpectedTraceName) return false;
  std::error_code error;
  const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
  return std::filesystem::equivalent(parent, dir, error) && !error;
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
  if (options.Gif && *options.Gif != "-") {
    if (const int error = CannotPutFileAt(*options.Gif)) {
      throw Fault(FileLabel(*options.Gif) + ": cannot write the film: " + std::strerror(error));
    }
  }
}

void CheckReportPath(const std::filesystem::path& report,
                     const std::vector<std::filesystem::path>& levels) {
  const std::string label = FileLabel(report);
  if (const int error = CannotPutFileAt(report)) {
    throw Fault(label + ": cannot write the report: " + std::strerror(error));
  }
  const std::filesystem::path written = WrittenFile(report);
  for (const std::filesystem::path& level : levels) {
    if (IsFileOfLevel(written, level)) {
      throw Fault(label + ": a file of the level " + FileLabel(level) +
                  ", which the report would replace; name a file outside the levels' files");
    }
  }
  if (const std::optional<std::string> why = WhyNotReplaced(written))
    throw Fault(label + ": " + *why);
}
