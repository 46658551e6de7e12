#include "app/lsp/StdioLoop.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "app/lsp/LanguageServer.h"
#include "app/lsp/MessageReader.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
// The most messages taken in before they are handled: a flood is handled in rounds, so that
// what is held stays bounded, and the levels are checked when it ends.
constexpr size_t kLargestBatch = 1024;

// Whether bytes are waiting on the descriptor (or it has closed) without blocking.
bool Waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&p, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// Reads what is there, blocking until something is. False at the end of the input.
bool ReadSome(int fd, MessageReader& reader) {
  char buffer[kChunk];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      reader.Feed(std::string_view(buffer, static_cast<size_t>(got)));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

int RunLanguageServer(int input, int output) {
  // An editor that goes away is told by a failed write, not by a signal that ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  bool outputLost = false;
  LanguageServer server([&](const std::string& body) {
    if (!outputLost) outputLost = !WriteAll(output, FramedMessage(body));
  });
  MessageReader reader;
  bool inputOpen = true;
  while (inputOpen && !outputLost) {
    std::vector<IncomingMessage> batch;
    // Everything that is waiting, the first message waited for.
    while (batch.size() < kLargestBatch) {
      if (std::optional<IncomingMessage> message = reader.Next()) {
        batch.push_back(std::move(*message));
        continue;
      }
      if (!batch.empty() && !Waiting(input)) break;
      if (!ReadSome(input, reader)) {
        inputOpen = false;
        break;
      }
    }
    server.Handle(batch);
    if (server.ExitStatus()) return *server.ExitStatus();
    // A flood of messages is checked after each full batch, a quiet moment after every batch.
    if (batch.size() >= kLargestBatch || !inputOpen || !Waiting(input)) server.Idle();
  }
  return server.StatusAtEnd();
}
