#include "app/record/TraceFile.h"

#include <charconv>
#include <cstdint>
#include <utility>

TraceFile::TraceFile(const std::string& name, std::string label)
    : out_(name, LineWriter::Landing::Streamed, "the trace", {}, std::move(label)) {
  StartTrace();
}

void TraceFile::Row(const TraceRow& row) {
  static_assert(kTraceRowMaxBytes <= kRoomBytes);
  char* const start = out_.Room();
  char* out = start;
  char* const end = start + kTraceRowMaxBytes;
  for (const int64_t value : TraceValues(row)) {
    out = std::to_chars(out, end, value).ptr;
    *out++ = ',';
  }
  out[-1] = '\n';
  out_.Used(static_cast<size_t>(out - start));
  out_.EndUnit();
}

void TraceFile::Flush() {
  out_.Flush();
}

void TraceFile::Restart() {
  out_.Restart();
  StartTrace();
}

void TraceFile::StartTrace() {
  out_.Line(TraceHeader());
  out_.Flush();
}
