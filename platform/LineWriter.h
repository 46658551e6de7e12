#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// How many bytes of whole lines a file gathers before they are written: large enough that
// writing costs little beside making the lines, small enough that an interactive run's trace
// shows its rows within a few seconds to whoever watches the file.
inline constexpr size_t kWriteChunkBytes = 8192;

// The most bytes Room hands out at once.
inline constexpr size_t kRoomBytes = 1024;

// The most whole units a file gathers before they are written, whatever their size.
inline constexpr size_t kMostUnitsHeld = 1024;

// A file written as a run goes, in whole units: the lines of a text, the frames of a film.
// Bytes gather in a buffer and go to the file once kWriteChunkBytes of whole units have
// gathered, and at Flush. Whatever ends the program, the file holds every whole unit added
// before and no half of one (see AbruptEnd.h). A write that fails (a full disk) cuts the file
// back to the end of its last whole unit; the failure is kept, later bytes are dropped, and
// Flush and Finish tell it as a fault that names the file.
class LineWriter {
 public:
  // Where the bytes go while they are written.
  enum class Landing {
    // Into the file as they come: whoever watches it sees the units arrive.
    Streamed,
    // Into a new file beside it, put in its place by Finish: a file of the same name stays
    // whole until the new one is. A device or a pipe, which cannot be replaced, is streamed.
    ReplacedAtEnd,
  };

  // Opens path for writing ("-" is standard output), emptying it; what says what the file
  // holds, for messages ("the trace"). cutShortEnd is written after the last whole unit when
  // the program ends abruptly before the file's own end came (a film's trailer), so that the
  // file still reads. label names the file in messages, when not its path (a new file that is
  // to replace another is named as that one). A file that cannot be opened is a fault.
  LineWriter(const std::filesystem::path& path, Landing landing, std::string what,
             std::string cutShortEnd = {}, std::string label = {});

  // Finishes the file quietly if Finish was not called.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Adds bytes to the unit under way.
  void Add(std::string_view bytes);

  // Room for up to kRoomBytes bytes of the unit under way, to be made in place; Used tells
  // how many were.
  char* Room() {
    if (capacity_ - used_ < kRoomBytes) MakeRoom(kRoomBytes);
    return buffer_.get() + used_;
  }
  void Used(size_t bytes) { used_ += bytes; }

  // The unit under way is whole.
  void EndUnit() {
    unitEnds_[unitsHeld_++] = static_cast<uint16_t>(used_);
    whole_.store(used_, std::memory_order_release);
    if (used_ >= kWriteChunkBytes || unitsHeld_ == kMostUnitsHeld) WriteOut();
  }

  // Adds text and a line end, as one unit.
  void Line(std::string_view text);

  // The unit under way is whole and the file's own end: an abrupt end adds nothing after it.
  void EndLastUnit();

  // Every whole unit so far goes to the file; a write that failed, now or before, is a fault.
  void Flush();

  // Writes every whole unit, closes the file and, when it is replaced at the end, puts it in
  // place; a fault when a byte did not reach the file (a new file then goes, and the old one
  // stays). A unit left unfinished is dropped. Finishing twice does nothing.
  void Finish();

  // Lets go of the file without writing what is still held: a new file beside the old one
  // goes, a streamed one keeps what reached it.
  void Discard();

  // Empties the file and forgets its failure, for a run that starts again; standard output
  // cannot be emptied, so there what is whole goes out and the writing simply goes on.
  void Restart();

  // Whether a write has failed.
  bool Failed() const { return error_ != 0; }

  // The fault of the failed write: the file's name, what it holds, and why.
  [[noreturn]] void ThrowFailure() const;

  // For an abrupt end: writes every whole unit and the cut-short end, and puts a file replaced
  // at the end in place. Calls nothing but what a signal handler may call.
  void WriteOutAbruptly() noexcept;

 private:
  void MakeRoom(size_t bytes);
  void WriteOut();
  size_t WriteBytes(const char* bytes, size_t size);
  void CutBack(uint64_t size);
  void Close();

  std::string label_;  // the file, as messages name it
  std::string what_;
  std::string cutShortEnd_;
  std::filesystem::path path_;         // the file as it was named
  std::filesystem::path destination_;  // where a file replaced at the end goes
  std::filesystem::path temporary_;    // and where it is written meanwhile; empty if streamed
  int fd_ = -1;                        // -1 once finished
  bool ownsFile_ = false;              // a file of ours, not standard output
  bool cuttable_ = false;              // a regular file of ours, which can be cut back
  int error_ = 0;                      // the errno of the first failed write
  std::atomic<bool> ended_{false};     // the last unit came: the file is complete when written
  uint64_t written_ = 0;               // bytes that have reached the file
  uint64_t wholeWritten_ = 0;          // of them, up to the end of the last whole unit
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;               // bytes in buffer_
  std::atomic<size_t> whole_{0};  // of them, up to the end of the last whole unit
  std::array<uint16_t, kMostUnitsHeld> unitEnds_{};  // where each whole unit in buffer_ ends
  size_t unitsHeld_ = 0;
};
