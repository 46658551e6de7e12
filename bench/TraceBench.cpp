// Writing the trace: TraceFile::Row beside a yardstick that copies the same bytes into a buffer
// and writes it in the same chunks, and beside formatting each field through an ofstream.
// Read the ratios off one run. Argument 0 takes rows as a run writes them (about 25 bytes);
// argument 1 takes the longest rows there are (every field at its most negative).
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/record/TraceFile.h"

namespace {

constexpr size_t kRowCount = 4096;  // rows cycled through, so no one row's digits stay cached
constexpr int64_t kRestartRows = 1 << 20;  // a file in memory is emptied this often

std::vector<TraceRow> Rows(bool longest) {
  std::vector<TraceRow> rows;
  for (size_t i = 0; i < kRowCount; ++i) {
    const int32_t k = static_cast<int32_t>(i);
    rows.push_back(longest
                       ? TraceRow{INT64_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                  INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}
                       : TraceRow{k + 1, 1 + k % 10, 1 + k / 10 % 10, k % 33, k / 7 % 33, k % 3 - 1,
                                  k / 3 % 2, 32 + k % 320, 32 + k / 5 % 320, k / 8 % 2});
  }
  return rows;
}

// The text TraceFile writes for each row, formatted once beforehand.
std::vector<std::string> Lines(const std::vector<TraceRow>& rows) {
  std::vector<std::string> lines;
  for (const TraceRow& row : rows) {
    std::string line;
    for (const int64_t value : TraceValues(row)) line += std::to_string(value) + ",";
    line.back() = '\n';
    lines.push_back(line);
  }
  return lines;
}

const char* Target(const benchmark::State& state) {
  return state.range(1) == 0 ? "/dev/null" : "/dev/shm/vantle-bench-trace.csv";
}

void Report(benchmark::State& state, const std::vector<std::string>& lines) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes) /
                          static_cast<int64_t>(lines.size()));
}

void TraceFileRow(benchmark::State& state) {
  const std::vector<TraceRow> rows = Rows(state.range(0) != 0);
  TraceFile trace(Target(state));
  int64_t written = 0;
  for (auto _ : state) {
    trace.Row(rows[static_cast<size_t>(written) % kRowCount]);
    if (++written % kRestartRows == 0) trace.Restart();
  }
  trace.Flush();
  Report(state, Lines(rows));
}
BENCHMARK(TraceFileRow)->ArgsProduct({{0, 1}, {0, 1}});

// The bytes of each row copied into a buffer and written in the trace's chunks: all of the
// writer's work but the formatting.
void CopyAndWriteReference(benchmark::State& state) {
  const std::vector<std::string> lines = Lines(Rows(state.range(0) != 0));
  std::FILE* file = std::fopen(Target(state), "wb");
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::vector<char> buffer(kWriteChunkBytes + kTraceRowMaxBytes);
  size_t used = 0;
  int64_t written = 0;
  for (auto _ : state) {
    const std::string& line = lines[static_cast<size_t>(written) % kRowCount];
    std::memcpy(buffer.data() + used, line.data(), line.size());
    used += line.size();
    if (used >= kWriteChunkBytes) {
      std::fwrite(buffer.data(), 1, used, file);
      used = 0;
    }
    if (++written % kRestartRows == 0) file = std::freopen(nullptr, "wb", file);
  }
  std::fwrite(buffer.data(), 1, used, file);
  std::fclose(file);
  Report(state, lines);
}
BENCHMARK(CopyAndWriteReference)->ArgsProduct({{0, 1}, {0, 1}});

// Each field through the stream's number formatting, as the trace was first written.
void StreamRowReference(benchmark::State& state) {
  const std::vector<TraceRow> rows = Rows(state.range(0) != 0);
  std::ofstream out(Target(state), std::ios::binary | std::ios::trunc);
  int64_t written = 0;
  for (auto _ : state) {
    const TraceRow& r = rows[static_cast<size_t>(written) % kRowCount];
    out << r.Pass << ',' << r.CellX << ',' << r.CellY << ',' << r.OffsetX << ',' << r.OffsetY << ','
        << r.DirectionX << ',' << r.DirectionY << ',' << r.X << ',' << r.Y << ',' << r.Frame
        << '\n';
    if (++written % kRestartRows == 0) {
      out.close();
      out.open(Target(state), std::ios::binary | std::ios::trunc);
    }
  }
  out.flush();
  Report(state, Lines(rows));
}
BENCHMARK(StreamRowReference)->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
