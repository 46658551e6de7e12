#include "app/record/TraceReader.h"

#include <charconv>
#include <limits>
#include <utility>

#include "base/Fault.h"
#include "base/Quote.h"
#include "base/TextFile.h"

namespace {

// A line longer than this is no trace row, whatever follows: it is refused before it is
// gathered whole, so a file without line ends cannot fill memory.
constexpr size_t kMaxLineBytes = 1024;

// How much of a file one read takes.
constexpr size_t kReadBytes = 64 * 1024;

// The values a column can hold: the pass is a 64-bit count, every other column 32 bits.
std::pair<int64_t, int64_t> RangeOf(size_t column) {
  if (column == 0)
    return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
  return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
}

}  // namespace

TraceReader::TraceReader(const std::filesystem::path& path)
    : path_(path), file_(InputFile(path)), label_(FileLabel(path)) {
  ReadHeader();
}

TraceReader::TraceReader(std::shared_ptr<const std::string> bytes, std::string label)
    : bytes_(std::move(bytes)), label_(std::move(label)) {
  ReadHeader();
}

TraceReader TraceReader::FromBytes(std::string bytes, std::string label) {
  return TraceReader(std::make_shared<const std::string>(std::move(bytes)), std::move(label));
}

std::optional<TraceRow> TraceReader::Next() {
  const std::optional<std::string_view> line = NextLine();
  if (!line) return std::nullopt;
  return ParseRow(*line);
}

int64_t TraceReader::CountRows() {
  TraceReader again = path_ ? TraceReader(*path_) : TraceReader(bytes_, label_);
  int64_t rows = 0;
  while (again.Next()) ++rows;
  return rows;
}

void TraceReader::ReadHeader() {
  const std::string expected = TraceHeader();
  const std::optional<std::string_view> header = NextLine();
  if (!header)
    throw Fault(FaultPlace{label_},
                "the file is empty; a trace begins with the header " + expected);
  if (*header == expected) return;
  // Points at the first column that is not a trace's, which tells a foreign file from an
  // older or damaged trace.
  const std::string trace = "; a trace's header is " + expected;
  size_t start = 0;
  for (size_t c = 0; c < kTraceColumnCount; ++c) {
    if (start > header->size()) {
      FaultAt(header->size() + 1,
              "the header ends before " + std::string(kTraceColumns[c]) + trace);
    }
    const size_t comma = std::min(header->find(',', start), header->size());
    const std::string_view name = header->substr(start, comma - start);
    if (name != kTraceColumns[c]) {
      FaultAt(start + 1, "the header has " + Quote(name) + " where a trace's has " +
                             std::string(kTraceColumns[c]) + trace);
    }
    start = comma + 1;
  }
  FaultAt(start + 1, "the header goes on after " + std::string(kTraceColumns.back()) + trace);
}

std::optional<std::string_view> TraceReader::NextLine() {
  for (;;) {
    const std::string_view data = Data().substr(pos_);
    const size_t end = data.find('\n');
    if (std::min(end, data.size()) > kMaxLineBytes) {
      ++line_;
      FaultAt(kMaxLineBytes + 1, "the line goes on past " + std::to_string(kMaxLineBytes) +
                                     " bytes; no trace row is that long");
    }
    if (end != std::string_view::npos) return Take(end, end + 1);
    if (!Refill()) break;
  }
  const size_t rest = Data().size() - pos_;
  if (rest == 0) return std::nullopt;
  return Take(rest, rest);  // the last line, without a line end
}

std::string_view TraceReader::Take(size_t length, size_t taken) {
  std::string_view line = Data().substr(pos_, length);
  pos_ += taken;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool TraceReader::Refill() {
  if (bytes_ || fileEnded_) return false;
  chunk_.erase(0, pos_);
  pos_ = 0;
  const size_t kept = chunk_.size();
  chunk_.resize(kept + kReadBytes);
  chunk_.resize(kept + file_->Read(chunk_.data() + kept, kReadBytes));
  fileEnded_ = chunk_.size() == kept;
  return !fileEnded_;
}

TraceRow TraceReader::ParseRow(std::string_view line) {
  if (line.empty()) FaultAt(1, "an empty line where a row should be");
  std::array<int64_t, kTraceColumnCount> values{};
  size_t start = 0;
  for (size_t c = 0; c < kTraceColumnCount; ++c) {
    const std::string name(kTraceColumns[c]);
    if (start > line.size()) {
      FaultAt(line.size() + 1, name + " is missing: the row has " + std::to_string(c) + " of " +
                                   std::to_string(kTraceColumnCount) + " fields");
    }
    const size_t comma = std::min(line.find(',', start), line.size());
    const std::string_view field = line.substr(start, comma - start);
    if (field.empty()) FaultAt(start + 1, name + " is empty");
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), values[c]);
    if (end != field.data() + field.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
      FaultAt(start + 1, name + ": " + Quote(field) + " is not a whole number");
    }
    const auto [lowest, highest] = RangeOf(c);
    if (error == std::errc::result_out_of_range || values[c] < lowest || values[c] > highest) {
      FaultAt(start + 1, name + ": " + Quote(field) + " is outside " + std::to_string(lowest) +
                             ".." + std::to_string(highest));
    }
    start = comma + 1;
  }
  if (start <= line.size()) {
    FaultAt(start + 1, "a field after " + std::string(kTraceColumns.back()) + ": a row has " +
                           std::to_string(kTraceColumnCount) + " fields");
  }
  if (values[0] != pass_ + 1) {
    FaultAt(1, "pass " + std::to_string(values[0]) + " where pass " + std::to_string(pass_ + 1) +
                   " should come: passes count 1, 2, 3 ...");
  }
  pass_ = values[0];
  return TraceRowOf(values);
}

void TraceReader::FaultAt(size_t column, const std::string& what) const {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  if (line_ <= kLargest && column <= static_cast<size_t>(kLargest)) {
    throw Fault(FaultPlace{label_, static_cast<int32_t>(line_), static_cast<int32_t>(column)},
                what);
  }
  throw Fault(label_ + ":" + std::to_string(line_) + ":" + std::to_string(column) + ": " + what);
}
