#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/record/TraceRow.h"

// How many bytes of rows the trace gathers before it writes them: large enough that writing
// costs little beside formatting, small enough that an interactive run's trace shows its rows
// within a few seconds to whoever watches the file.
inline constexpr size_t kTraceChunkBytes = 8192;

// The --trace output: a CSV header, then one row for every completed pass. Rows are formatted
// into a buffer of our own and reach the file in chunks of kTraceChunkBytes, and at Flush.
class TraceFile {
 public:
  // Opens the file ("-" is standard output) and writes the header; a file that cannot be
  // opened or written is a fault at once.
  explicit TraceFile(const std::string& name);

  // Writes what is still buffered, quietly: a fault can only be told by Flush.
  ~TraceFile();

  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Adds one row. Never throws: a write error is kept, later rows are dropped, and Flush tells
  // it, so the run itself never notices its trace.
  void Row(const TraceRow& row);

  // Makes sure every row so far has reached the file; a write error is a fault. After a
  // failed write the file keeps the rows up to the last whole line.
  void Flush();

  // Starts the trace again for a new run: drops the buffered rows, empties the file and writes
  // the header. Standard output cannot be taken back, so there the rows so far stay and a
  // second header line marks where the new run begins.
  void Restart();

 private:
  // Opens name_ afresh, emptying it; a fault when it cannot be opened.
  void Open();
  // Puts the header into the buffer and writes the buffer out.
  void StartTrace();
  // Hands the buffer to the file; a failure is kept in error_.
  void WriteOut();
  [[noreturn]] void ThrowError() const;

  struct Closer {
    void operator()(std::FILE* file) const;
  };

  std::string name_;
  std::unique_ptr<std::FILE, Closer> file_;  // empty for standard output
  std::FILE* out_ = nullptr;                 // where rows go: file_ or stdout
  std::string error_;                        // why the last write failed, empty when none did
  uint64_t wholeBytes_ = 0;  // bytes in the file up to and including its last line end
  size_t used_ = 0;          // bytes in buffer_
  std::array<char, kTraceChunkBytes + kTraceRowMaxBytes> buffer_;
};
