#include "app/record/TextOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Fault.h"

namespace {

// Lines are handed to the file in chunks of about this size.
constexpr size_t kChunk = size_t{64} << 10;

}  // namespace

TextOutput::TextOutput(const std::string& name, std::string what)
    : name_(name), what_(std::move(what)) {
  if (name == "-") {
    file_ = STDOUT_FILENO;
    return;
  }
  file_ = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file_ < 0) Failed(errno);
  ownsFile_ = true;
}

TextOutput::~TextOutput() {
  if (ownsFile_) close(file_);
}

void TextOutput::Line(std::string_view text) {
  buffer_.append(text);
  buffer_ += '\n';
  if (buffer_.size() >= kChunk) WriteBuffer();
}

void TextOutput::Flush() {
  WriteBuffer();
}

void TextOutput::Restart() {
  buffer_.clear();
  if (!ownsFile_) return;
  if (ftruncate(file_, 0) != 0 || lseek(file_, 0, SEEK_SET) != 0) Failed(errno);
  whole_ = 0;
}

void TextOutput::WriteBuffer() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t written = write(file_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      // What reached the file of these lines is taken back: the file ends after its last
      // whole line.
      if (ownsFile_ && ftruncate(file_, whole_) == 0) lseek(file_, whole_, SEEK_SET);
      buffer_.clear();
      Failed(error);
    }
    done += static_cast<size_t>(written);
  }
  whole_ += static_cast<long long>(buffer_.size());
  buffer_.clear();
}

void TextOutput::Failed(int error) {
  throw Fault(name_ + ": cannot write " + what_ + ": " + std::strerror(error));
}
