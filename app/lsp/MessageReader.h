#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The largest message body the server takes in. A longer one is passed over byte by byte as it
// arrives, never held, and answered with an error: an editor sends a level's files whole, and
// those are far smaller.
inline constexpr size_t kLargestMessage = 16 * 1024 * 1024;
// The largest block of header lines before the empty line that ends them.
inline constexpr size_t kLargestHeader = 8 * 1024;

// What came in: a message's body, or why bytes were passed over.
struct IncomingMessage {
  enum class Kind { Body, TooLarge, BadHeader };
  Kind What = Kind::Body;
  std::string Text;  // the body, or why it was passed over
};

// Cuts a stream of bytes into the messages of the language server protocol: header lines
// ("Content-Length: N", any others ignored), each ended by CR LF, an empty line, then N bytes
// of body. Bytes come in pieces of any size; it keeps at most one header and one body of
// largest bytes. A header it cannot read is told and passed over up to its empty line.
class MessageReader {
 public:
  explicit MessageReader(size_t largest = kLargestMessage) : largest_(largest) {}

  // Takes the next bytes of the stream.
  void Feed(std::string_view bytes);

  // The next whole message of the bytes fed, or nothing until more come.
  std::optional<IncomingMessage> Next();

  // Whether bytes of a message that is not whole yet are held (or being passed over).
  bool Partial() const { return !held_.empty() || skipping_ > 0 || inBadHeader_; }

 private:
  std::optional<IncomingMessage> ReadHeader(size_t end);

  size_t largest_;
  std::string held_;
  std::optional<size_t> bodyLength_;  // once the header is read
  size_t skipping_ = 0;               // bytes of a too large body still to pass over
  bool inBadHeader_ = false;          // passing over a header too long to hold, to its end
};

// A message's body with its header, as it goes out.
std::string FramedMessage(std::string_view body);
