#include "app/record/TraceFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/Fault.h"

namespace {

std::string Reason(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

}  // namespace

void TraceFile::Closer::operator()(std::FILE* file) const {
  std::fclose(file);
}

TraceFile::TraceFile(const std::string& name) : name_(name) {
  Open();
  StartTrace();
}

TraceFile::~TraceFile() {
  WriteOut();
  if (error_.empty() && !file_) std::fflush(stdout);
}

void TraceFile::Row(const TraceRow& row) {
  char* out = buffer_.data() + used_;
  char* const end = buffer_.data() + buffer_.size();
  for (const int64_t value : TraceValues(row)) {
    out = std::to_chars(out, end, value).ptr;
    *out++ = ',';
  }
  out[-1] = '\n';
  used_ = static_cast<size_t>(out - buffer_.data());
  if (used_ >= kTraceChunkBytes) WriteOut();
}

void TraceFile::Flush() {
  WriteOut();
  errno = 0;
  if (error_.empty() && std::fflush(out_) != 0) error_ = Reason(errno);
  if (!error_.empty()) ThrowError();
}

void TraceFile::Restart() {
  if (file_ || name_ != "-") {
    used_ = 0;
    Open();
  } else {
    WriteOut();
  }
  StartTrace();
}

void TraceFile::Open() {
  file_.reset();
  out_ = stdout;
  wholeBytes_ = 0;
  error_.clear();
  if (name_ == "-") return;
  errno = 0;
  file_.reset(std::fopen(name_.c_str(), "wb"));
  if (!file_) {
    error_ = Reason(errno);
    ThrowError();
  }
  // The rows are gathered in buffer_ already; a second buffer would only copy them again.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  out_ = file_.get();
}

void TraceFile::StartTrace() {
  const std::string header = TraceHeader() + '\n';
  used_ = header.copy(buffer_.data(), buffer_.size());
  Flush();
}

void TraceFile::WriteOut() {
  const size_t size = std::exchange(used_, 0);
  if (size == 0 || !error_.empty()) return;
  errno = 0;
  const size_t written = std::fwrite(buffer_.data(), 1, size, out_);
  if (written == size) {
    wholeBytes_ += size;
    return;
  }
  error_ = Reason(errno);
  // A row cut short would read as a wrong row: the file ends after the last whole one.
  if (file_) {
    const size_t lineEnd = std::string_view(buffer_.data(), written).rfind('\n');
    const uint64_t keep = wholeBytes_ + (lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(name_, ignored)) {
      std::filesystem::resize_file(name_, keep, ignored);
    }
  }
}

void TraceFile::ThrowError() const {
  throw Fault((name_ == "-" ? std::string("standard output") : name_) +
              ": cannot write the trace: " + error_);
}
