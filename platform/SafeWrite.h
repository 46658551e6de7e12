#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Replaces the file at path with bytes so that the old file stays whole whatever goes wrong: the
// bytes go to a new file beside it, made under a name of its own that no file had, are flushed
// to the disk, and only then is the new file renamed over the old one and the directory flushed.
// A failure (a directory that cannot be written, a full disk) is a fault naming the file and the
// reason, and leaves the old file as it was and no new file. A symbolic link at path is followed
// (the link stays, the file it names is replaced); a device or a pipe, which cannot be
// replaced, is written as it stands.
void SafeWrite(const std::filesystem::path& path, std::string_view bytes);

// Where the bytes for path land: through a symbolic link, the file it names, so that the link
// stays.
std::filesystem::path SafeWriteDestination(const std::filesystem::path& path);

// The permissions of the file at path, which a file written anew in its place keeps; a new
// file gets the usual ones, less what the user's file mode mask takes away.
unsigned SafeWriteMode(const std::filesystem::path& path);

// Creates a new file beside path, open for writing, under a name no file had
// (.NAME.vantle-XXXXXX) and with path's permissions, and puts its name in created; -1, with
// errno set, when it cannot.
int CreateBeside(const std::filesystem::path& path, std::filesystem::path& created);

// Writes bytes as a new file at path, never replacing one: the bytes go to a new file beside
// it and are flushed to the disk, and the file then takes its name only if no file has it. A
// file of that name (made even a moment before), or any other failure, is a fault naming the
// file, and leaves no new file.
void SafeCreate(const std::filesystem::path& path, std::string_view bytes);

// A new file that is to replace the one at path once it is written whole, for a writer that
// opens it by its name (Path). Until Replace it is nobody's file: on Linux it has no name in
// the directory at all (O_TMPFILE), so that nothing of it is left behind however the program
// ends, even by SIGKILL; elsewhere it is a file of a name of its own beside path
// (CreateBeside), removed again when this goes. A fault names path and why.
class NewFileBeside {
 public:
  explicit NewFileBeside(const std::filesystem::path& path);
  ~NewFileBeside();
  NewFileBeside(const NewFileBeside&) = delete;
  NewFileBeside& operator=(const NewFileBeside&) = delete;

  // The name to open the new file by, for writing or reading.
  const std::filesystem::path& Path() const { return name_; }

  // Flushes the new file to the disk and puts it in path's place, as SafeWrite does.
  void Replace();

 private:
  std::filesystem::path destination_;  // through a symbolic link, the file it names
  std::filesystem::path name_;
  int unnamed_ = -1;    // the file without a name, held open
  bool named_ = false;  // a file with a name beside, which goes unless it replaced the old one
};
