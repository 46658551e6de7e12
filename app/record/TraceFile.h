#pragma once

#include <string>

#include "app/record/TraceRow.h"
#include "platform/LineWriter.h"

// The --trace output: a CSV header, then one row for every completed pass, one line each.
// Rows are formatted straight into the writer's buffer and reach the file in its chunks of
// kWriteChunkBytes, at Flush, and whatever ends the program.
class TraceFile {
 public:
  // Opens the file ("-" is standard output) and writes the header; a file that cannot be
  // opened or written is a fault at once. Messages name it by label, when one is given.
  explicit TraceFile(const std::string& name, std::string label = {});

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
  // Writes the header line and flushes it.
  void StartTrace();

  LineWriter out_;
};
