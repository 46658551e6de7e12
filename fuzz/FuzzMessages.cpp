// Feeds any bytes to the language server's message reader, as one piece and again in pieces of
// the size the first byte says: both give the same messages. The messages then go to the server
// itself, and everything it answers is one JSON-RPC 2.0 object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lsp/LanguageServer.h"
#include "app/lsp/MessageReader.h"
#include "fuzz/FuzzFiles.h"

namespace {

// Small enough that inputs of a few kilobytes reach the refusal of a message too large.
constexpr size_t kLargest = 512;

std::vector<IncomingMessage> Drain(MessageReader& reader) {
  std::vector<IncomingMessage> messages;
  while (std::optional<IncomingMessage> message = reader.Next()) messages.push_back(*message);
  return messages;
}

bool Same(const std::vector<IncomingMessage>& a, const std::vector<IncomingMessage>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].What != b[i].What || a[i].Text != b[i].Text) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 64 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  MessageReader whole(kLargest);
  whole.Feed(bytes);
  const std::vector<IncomingMessage> messages = Drain(whole);

  MessageReader pieces(kLargest);
  std::vector<IncomingMessage> again;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    pieces.Feed(bytes.substr(at, piece));
    for (IncomingMessage& message : Drain(pieces)) again.push_back(std::move(message));
  }
  Expect(Same(messages, again), "the messages do not depend on how the bytes are cut");
  for (const IncomingMessage& message : messages) {
    Expect(message.What != IncomingMessage::Kind::Body || message.Text.size() <= kLargest,
           "no message body beyond the largest is held");
  }

  LanguageServer server([](const std::string& body) {
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    Expect(answer.is_object() && answer.value("jsonrpc", "") == "2.0",
           "every answer is a JSON-RPC 2.0 object");
  });
  server.Handle(messages);
  if (!server.ExitStatus()) server.Idle();
  return 0;
}
