#pragma once

// However the program ends, every file being written keeps every whole line or frame added to
// it. A normal end (a close, the pass limit, a fault) finishes its files on the way out; an
// abrupt end cannot take that way: a lost display or a window destroyed by another program
// (Xlib's handlers of those cannot return) and a signal such as SIGTERM. These write the files
// out from here, with nothing but the system's plain calls (write, ftruncate, rename), which
// are safe even inside a signal handler.

class LineWriter;

// The writers open now: each is written out at an abrupt end. A writer adds itself once it is
// open and leaves before it closes.
void KeepForAbruptEnd(LineWriter& writer);
void ForgetForAbruptEnd(LineWriter& writer);

// Held while a writer moves its bytes (writes them out, empties its file): an abrupt end that
// comes meanwhile waits until the move is done, so that it never writes a byte twice or reads
// a buffer being moved. Holds may nest; only the program's main thread writes files.
class WriterBusy {
 public:
  WriterBusy();
  ~WriterBusy();
  WriterBusy(const WriterBusy&) = delete;
  WriterBusy& operator=(const WriterBusy&) = delete;
};

// Writes out every file being written and ends the program at once with the status: for the
// places that cannot return, such as Xlib's handler of a lost display.
[[noreturn]] void EndAbruptly(int status) noexcept;

// From now on SIGTERM, SIGINT and SIGHUP write out every file being written and then end the
// program as the signal does by default: its parent sees it killed by the signal, and a shell
// gives the status 128 + the signal's number.
void EndAbruptlyOnSignals();
