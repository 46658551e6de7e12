#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/Fault.h"

// The largest file the program reads: no map or definition comes near it, and a larger one is
// refused before it can take the memory.
inline constexpr size_t kLargestInputFile = size_t{16} << 20;

// A file open for reading, opened the one way every file the program reads is opened: without
// waiting, so that a named pipe nobody writes to is refused at once instead of holding the
// program, and refused unless it is a regular file (a directory, a named pipe, a device such
// as /dev/zero or a terminal, /dev/stdin when it is one of those). What was opened is what is
// looked at and read. A file that cannot be opened or read is a fault naming it and why.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();

  // Opens the file as the constructor does, for a reader that takes what is not a regular file
  // as an answer: nothing, with error 0, when it is not one, or with the errno of the open when
  // it cannot be opened.
  static std::optional<InputFile> IfRegular(const std::filesystem::path& path, int& error);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes into bytes; how many, 0 at the end of the file.
  size_t Read(char* bytes, size_t size);

 private:
  InputFile(int fd, std::string label) : fd_(fd), label_(std::move(label)) {}

  int fd_ = -1;
  std::string label_;
};

// How a file is named in messages: the path as the program was given it.
std::string FileLabel(const std::filesystem::path& path);

// The whole file as bytes, opened as InputFile opens it, or a fault that names it and says why
// it cannot be read. A file larger than kLargestInputFile is refused before it takes the memory.
std::string ReadWholeFile(const std::filesystem::path& path);

// Whether two files hold the same bytes, read a part at a time as InputFile reads them, with no
// limit on their size; a file that cannot be read is a fault.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b);

// The fault for bytes larger than kLargestInputFile, naming the file by its label.
Fault FileTooLarge(const std::string& label);
