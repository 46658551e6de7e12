#include "platform/LineWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/Fault.h"
#include "base/TextFile.h"
#include "platform/AbruptEnd.h"
#include "platform/SafeWrite.h"

namespace {

// Room for a chunk and for the unit under way beyond it.
constexpr size_t kBufferBytes = 2 * kWriteChunkBytes;

// Writes the bytes whole, through write(2) alone; false when the file takes no more.
bool WriteAll(int fd, const char* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool CanBeReplaced(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

}  // namespace

LineWriter::LineWriter(const std::filesystem::path& path, Landing landing, std::string what,
                       std::string cutShortEnd, std::string label)
    : what_(std::move(what)),
      cutShortEnd_(std::move(cutShortEnd)),
      buffer_(std::make_unique<char[]>(kBufferBytes)),
      capacity_(kBufferBytes) {
  if (path == "-") {
    label_ = "standard output";
    fd_ = STDOUT_FILENO;
  } else {
    label_ = label.empty() ? FileLabel(path) : std::move(label);
    path_ = path;
    destination_ = SafeWriteDestination(path);
    if (landing == Landing::ReplacedAtEnd && CanBeReplaced(destination_)) {
      fd_ = CreateBeside(destination_, temporary_);
    } else {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd_ < 0) {
      error_ = errno;
      ThrowFailure();
    }
    ownsFile_ = true;
    struct stat status {};
    cuttable_ = fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
  }
  KeepForAbruptEnd(*this);
}

LineWriter::~LineWriter() {
  try {
    Finish();
  } catch (...) {
    // A destructor cannot report: a failure is told by Flush, or goes with the run's fault.
  }
}

void LineWriter::Add(std::string_view bytes) {
  while (!bytes.empty()) {
    if (capacity_ - used_ < bytes.size()) MakeRoom(bytes.size());
    const size_t taken = std::min(bytes.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), taken);
    used_ += taken;
    bytes.remove_prefix(taken);
  }
}

void LineWriter::Line(std::string_view text) {
  Add(text);
  Add("\n");
  EndUnit();
}

void LineWriter::EndLastUnit() {
  unitEnds_[unitsHeld_++] = static_cast<uint16_t>(used_);
  whole_.store(used_, std::memory_order_release);
  ended_.store(true, std::memory_order_release);
  if (used_ >= kWriteChunkBytes) WriteOut();
}

void LineWriter::Flush() {
  WriteOut();
  if (Failed()) ThrowFailure();
}

void LineWriter::Finish() {
  WriterBusy busy;
  if (fd_ < 0) return;
  WriteOut();
  if (written_ > wholeWritten_) CutBack(wholeWritten_);  // the beginning of a unit never ended
  if (!temporary_.empty() && !Failed() && fsync(fd_) != 0) error_ = errno;
  Close();
  if (!temporary_.empty()) {
    if (!Failed() && std::rename(temporary_.c_str(), destination_.c_str()) != 0) error_ = errno;
    if (Failed()) unlink(temporary_.c_str());
  }
  if (Failed()) ThrowFailure();
}

void LineWriter::Discard() {
  WriterBusy busy;
  if (fd_ < 0) return;
  Close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void LineWriter::Restart() {
  WriterBusy busy;
  if (fd_ < 0) return;
  if (!ownsFile_) {
    WriteOut();
  } else if (temporary_.empty()) {
    // A streamed file starts again under its name, also when the file or its directory was
    // moved or replaced meanwhile: it is where the user looks for it.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      error_ = errno;
      ThrowFailure();
    }
    ::close(fd_);
    fd_ = fd;
    struct stat status {};
    cuttable_ = fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
    written_ = 0;
    wholeWritten_ = 0;
    error_ = 0;
  } else if (cuttable_ && (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0)) {
    error_ = errno;
    ThrowFailure();
  } else {
    written_ = 0;
    wholeWritten_ = 0;
    error_ = 0;
  }
  used_ = 0;
  unitsHeld_ = 0;
  whole_.store(0, std::memory_order_relaxed);
  ended_.store(false, std::memory_order_relaxed);
}

void LineWriter::ThrowFailure() const {
  throw Fault(label_ + ": cannot write " + what_ + ": " +
              std::strerror(error_ != 0 ? error_ : EIO));
}

void LineWriter::WriteOutAbruptly() noexcept {
  if (fd_ < 0) return;
  if (Failed()) {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    return;
  }
  const bool ended = ended_.load(std::memory_order_acquire);
  const size_t whole = whole_.load(std::memory_order_acquire);
  const bool out = WriteAll(fd_, buffer_.get(), whole);
  // The file ends after its last whole unit: what went ahead of an unfinished one goes again.
  const uint64_t end = whole > 0 && out ? written_ + whole : wholeWritten_;
  if (cuttable_ && (end != written_ || !out)) {
    if (ftruncate(fd_, static_cast<off_t>(end)) == 0) lseek(fd_, static_cast<off_t>(end), SEEK_SET);
  }
  const bool complete = out && (ended || WriteAll(fd_, cutShortEnd_.data(), cutShortEnd_.size()));
  if (temporary_.empty()) return;
  if (complete && fsync(fd_) == 0 && close(fd_) == 0 &&
      std::rename(temporary_.c_str(), destination_.c_str()) == 0) {
    return;
  }
  unlink(temporary_.c_str());
}

void LineWriter::MakeRoom(size_t bytes) {
  WriterBusy busy;
  WriteOut();
  if (capacity_ - used_ >= std::min(bytes, capacity_)) return;
  // A unit longer than the buffer holds: its beginning goes ahead of its end.
  const bool failedBefore = Failed();
  if (WriteBytes(buffer_.get(), used_) < used_ && !failedBefore) CutBack(wholeWritten_);
  used_ = 0;
}

void LineWriter::WriteOut() {
  WriterBusy busy;
  const size_t whole = whole_.load(std::memory_order_relaxed);
  if (whole == 0) return;
  const bool failedBefore = Failed();
  const uint64_t start = written_;
  const size_t out = WriteBytes(buffer_.get(), whole);
  if (out == whole) {
    wholeWritten_ = written_;
  } else if (!failedBefore) {
    // The file ends after the last unit that reached it whole.
    size_t kept = 0;
    for (size_t i = 0; i < unitsHeld_ && unitEnds_[i] <= out; ++i) kept = unitEnds_[i];
    CutBack(kept > 0 ? start + kept : wholeWritten_);
  }
  std::memmove(buffer_.get(), buffer_.get() + whole, used_ - whole);
  used_ -= whole;
  unitsHeld_ = 0;
  whole_.store(0, std::memory_order_relaxed);
}

size_t LineWriter::WriteBytes(const char* bytes, size_t size) {
  if (Failed() || fd_ < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(fd_, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(written);
  }
  written_ += done;
  return done;
}

void LineWriter::CutBack(uint64_t size) {
  if (cuttable_ && ftruncate(fd_, static_cast<off_t>(size)) == 0 &&
      lseek(fd_, static_cast<off_t>(size), SEEK_SET) >= 0) {
    written_ = size;
    wholeWritten_ = size;
  }
}

void LineWriter::Close() {
  ForgetForAbruptEnd(*this);
  if (ownsFile_ && close(fd_) != 0 && !Failed()) error_ = errno;
  fd_ = -1;
  used_ = 0;
  unitsHeld_ = 0;
  whole_.store(0, std::memory_order_relaxed);
}
