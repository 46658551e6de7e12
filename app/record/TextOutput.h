#pragma once

#include <string>
#include <string_view>

// A text file written line by line as a run goes ("-" is standard output). Lines gather in a
// buffer and reach the file in whole lines, so the file never ends in half a line: when a
// write fails (a full disk), the file is cut back to its last whole line and the failure is a
// fault that names the file.
class TextOutput {
 public:
  // Opens the file for writing, emptying it; what says what the file is, for messages ("the
  // decision log"). A file that cannot be written is a fault at once.
  TextOutput(const std::string& name, std::string what);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Adds one line; the line end is added here.
  void Line(std::string_view text);

  // Makes sure every line so far has reached the file.
  void Flush();

  // Empties the file, for a run that starts again from its first pass; standard output
  // cannot be emptied and simply goes on.
  void Restart();

 private:
  void WriteBuffer();
  [[noreturn]] void Failed(int error);

  std::string name_;
  std::string what_;
  int file_ = -1;  // the descriptor written to
  bool ownsFile_ = false;
  std::string buffer_;
  long long whole_ = 0;  // bytes of whole lines that have reached the file
};
