#include "platform/AbruptEnd.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/LineWriter.h"

namespace {

// More files than a run ever writes at once (a trace, a log, a film, and one being restarted).
constexpr size_t kMostWriters = 16;

std::array<std::atomic<LineWriter*>, kMostWriters> writers{};

// Who may touch the writers' bytes: nobody, the main thread moving them, or the abrupt end.
enum State : int { kIdle, kBusy, kEnding };
std::atomic<int> state{kIdle};
int busyDepth = 0;                  // nested holds of the main thread
std::atomic<int> pendingSignal{0};  // a signal that came while the writers were busy

constexpr std::array<int, 3> kEndingSignals{SIGTERM, SIGINT, SIGHUP};

void WriteOutAll() noexcept {
  for (std::atomic<LineWriter*>& slot : writers) {
    if (LineWriter* writer = slot.load()) writer->WriteOutAbruptly();
  }
}

// Ends the program as the signal would have without our handler.
[[noreturn]] void DieOf(int signal) noexcept {
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signal, &usual, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // it is blocked while its handler runs
  raise(signal);
  _exit(128 + signal);
}

// A writer's bytes are being moved by the main thread: it ends the program itself once done.
// Otherwise this thread writes the files out, whichever thread the signal came to.
void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  pendingSignal.store(signal);
  int idle = kIdle;
  if (state.compare_exchange_strong(idle, kEnding)) {
    WriteOutAll();
    DieOf(signal);
  }
  errno = savedErrno;
}

// The abrupt end has begun on another thread: the process is about to go.
[[noreturn]] void WaitForTheEnd() {
  for (;;) pause();
}

}  // namespace

void KeepForAbruptEnd(LineWriter& writer) {
  for (std::atomic<LineWriter*>& slot : writers) {
    LineWriter* empty = nullptr;
    if (slot.compare_exchange_strong(empty, &writer)) return;
  }
  // Every slot taken: this writer is finished by a normal end only.
}

void ForgetForAbruptEnd(LineWriter& writer) {
  for (std::atomic<LineWriter*>& slot : writers) {
    LineWriter* kept = &writer;
    if (slot.compare_exchange_strong(kept, nullptr)) return;
  }
}

WriterBusy::WriterBusy() {
  if (busyDepth++ > 0) return;
  int idle = kIdle;
  if (!state.compare_exchange_strong(idle, kBusy)) WaitForTheEnd();
}

WriterBusy::~WriterBusy() {
  if (--busyDepth > 0) return;
  state.store(kIdle);
  if (const int signal = pendingSignal.load()) {
    int idle = kIdle;
    if (!state.compare_exchange_strong(idle, kEnding)) WaitForTheEnd();
    WriteOutAll();
    DieOf(signal);
  }
}

void EndAbruptly(int status) noexcept {
  // Xlib calls this from its own calls, never while a writer of this thread moves its bytes.
  int idle = kIdle;
  if (state.compare_exchange_strong(idle, kEnding)) WriteOutAll();
  std::_Exit(status);
}

void EndAbruptlyOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  // A second ending signal waits until the first has written the files out.
  for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndingSignals) sigaction(signal, &action, nullptr);
}
