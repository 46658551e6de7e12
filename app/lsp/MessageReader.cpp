#include "app/lsp/MessageReader.h"

#include <charconv>

#include "base/Ascii.h"

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

// The value of a "Content-Length" header line, or nothing when the line is some other header.
// A value that is no whole number gives a length that no message has.
std::optional<size_t> ContentLength(std::string_view line, bool& wrong) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    wrong = true;
    return std::nullopt;
  }
  if (AsciiLowerCase(std::string(line.substr(0, colon))) != "content-length") return std::nullopt;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  size_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    wrong = true;
    return std::nullopt;
  }
  return length;
}

}  // namespace

void MessageReader::Feed(std::string_view bytes) {
  if (skipping_ > 0) {
    const size_t passed = std::min(skipping_, bytes.size());
    skipping_ -= passed;
    bytes.remove_prefix(passed);
  }
  held_.append(bytes);
}

std::optional<IncomingMessage> MessageReader::Next() {
  if (skipping_ > 0) return std::nullopt;
  if (inBadHeader_) {
    // Only the last few bytes can begin the empty line: the rest is dropped as it comes.
    const size_t end = held_.find(kHeaderEnd);
    if (end == std::string::npos) {
      if (held_.size() > kHeaderEnd.size()) held_.erase(0, held_.size() - kHeaderEnd.size());
      return std::nullopt;
    }
    held_.erase(0, end + kHeaderEnd.size());
    inBadHeader_ = false;
  }
  if (!bodyLength_) {
    const size_t end = held_.find(kHeaderEnd);
    if (end == std::string::npos) {
      if (held_.size() <= kLargestHeader) return std::nullopt;
      inBadHeader_ = true;
      return IncomingMessage{IncomingMessage::Kind::BadHeader,
                             "a header of more than " + std::to_string(kLargestHeader) +
                                 " bytes without the empty line that ends it"};
    }
    if (std::optional<IncomingMessage> refused = ReadHeader(end)) return refused;
  }
  if (held_.size() < *bodyLength_) return std::nullopt;
  IncomingMessage message{IncomingMessage::Kind::Body, held_.substr(0, *bodyLength_)};
  held_.erase(0, *bodyLength_);
  bodyLength_.reset();
  return message;
}

std::optional<IncomingMessage> MessageReader::ReadHeader(size_t end) {
  const std::string header = held_.substr(0, end);
  held_.erase(0, end + kHeaderEnd.size());
  std::optional<size_t> length;
  bool wrong = false;
  for (size_t at = 0; at <= header.size();) {
    size_t lineEnd = header.find(kLineEnd, at);
    if (lineEnd == std::string::npos) lineEnd = header.size();
    if (std::optional<size_t> found =
            ContentLength(std::string_view(header).substr(at, lineEnd - at), wrong)) {
      length = found;
    }
    at = lineEnd + kLineEnd.size();
  }
  if (wrong || !length) {
    return IncomingMessage{IncomingMessage::Kind::BadHeader,
                           wrong ? "a header line that is not \"Name: value\", or a "
                                   "Content-Length that is no whole number"
                                 : "a header without Content-Length"};
  }
  if (*length > largest_) {
    // Passed over as it comes: what is held already first, the rest in Feed.
    const size_t held = std::min(*length, held_.size());
    held_.erase(0, held);
    skipping_ = *length - held;
    return IncomingMessage{IncomingMessage::Kind::TooLarge,
                           "a message of " + std::to_string(*length) + " bytes, more than the " +
                               std::to_string(largest_) + " this server reads"};
  }
  bodyLength_ = length;
  return std::nullopt;
}

std::string FramedMessage(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}
