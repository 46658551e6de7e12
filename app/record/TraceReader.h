#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/record/TraceRow.h"
#include "base/TextFile.h"

// Reads a trace written earlier, one row at a time, holding no more than a line and one read
// of the file. Anything that is not a trace this program writes is a fault that names the
// file, the line and the column: a foreign header, a row with a missing, surplus, empty or
// non-numeric field, a number its column cannot hold, passes that do not count 1, 2, 3 ...
// Lines may end in LF or CRLF, and the last line end may be missing.
class TraceReader {
 public:
  // Opens the file as every file is opened (see InputFile: anything but a regular file is
  // refused at once) and reads its header; a file that cannot be read, is empty or has another
  // header is a fault.
  explicit TraceReader(const std::filesystem::path& path);

  // Reads a trace held in memory; label names it in messages as a file name would.
  static TraceReader FromBytes(std::string bytes, std::string label);

  // The next row, or nothing at the end of the trace (and on every later call).
  std::optional<TraceRow> Next();

  // The line of the file that the last row read, or the header, stands on, counted from 1.
  int64_t Line() const { return line_; }

  // How many rows the whole trace holds, checking each: a fresh pass over the file from its
  // start, so a file that grew since is counted anew. Next's place does not move.
  int64_t CountRows();

 private:
  TraceReader(std::shared_ptr<const std::string> bytes, std::string label);

  void ReadHeader();
  // The next line without its line end, or nothing at the end.
  std::optional<std::string_view> NextLine();
  // Takes length bytes at pos_ as a line, without a CR before its end, and moves on by taken.
  std::string_view Take(size_t length, size_t taken);
  // Reads more of the file after what is left; false at its end.
  bool Refill();
  // The bytes read and not yet taken start at pos_ in these.
  std::string_view Data() const { return bytes_ ? std::string_view(*bytes_) : chunk_; }
  TraceRow ParseRow(std::string_view line);
  [[noreturn]] void FaultAt(size_t column, const std::string& what) const;

  std::optional<std::filesystem::path> path_;  // when reading a file
  std::optional<InputFile> file_;
  bool fileEnded_ = false;
  std::shared_ptr<const std::string> bytes_;  // when reading from memory: the whole trace
  std::string label_;
  std::string chunk_;  // when reading a file: the part read and not yet taken
  size_t pos_ = 0;
  int64_t line_ = 0;  // the line last taken, counted from 1
  int64_t pass_ = 0;  // the pass of the last row read
};
