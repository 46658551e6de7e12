#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

// A warning or a fault of a level, with the place it names when it names one.
struct Diagnostic {
  bool Error = false;  // a fault; otherwise a warning
  std::string File;    // empty when the message names no file
  int32_t Line = 0;    // 0: not known
  int32_t Column = 0;
  std::string Message;  // without its place
  std::string Text;     // as the program writes it on the standard error stream
  std::string Hint;     // for a failure: what reproduces it, a line or more; else empty
};

// One of the checks of a level: "reading", "forecast" or "expected.csv".
struct CheckPart {
  std::string Name;
  std::string Failure;  // empty when the check passed
  double Seconds = 0;
  std::string Hint;  // for a failure: what reproduces it, a line or more; else empty
};

// What the checks of one level found.
struct LevelVerdict {
  std::string Name;  // the level's directory as the user gave it
  std::vector<CheckPart> Parts;
  std::vector<Diagnostic> Diagnostics;
  std::string Summary;  // what the forecast says of a level that passes
  int32_t Warnings = 0;
  bool Strict = false;  // a warning fails the level
  std::string Changed;  // what --update-expected did to the level's files, if anything
  std::string Skipped;  // why the level could not be checked at all ("cannot enter: ..."), if so

  // The first failure, "expected.csv: pass 1999 differs: ...", or nothing.
  std::optional<std::string> Failure() const;
  bool Failed() const { return Failure().has_value(); }
};

// The verdict as bytes that a child process hands to its parent, and back; nothing when the
// bytes are not a whole verdict.
std::string Serialize(const LevelVerdict& verdict);
std::optional<LevelVerdict> Deserialize(const std::string& bytes);

// A fault as a Diagnostic: the place it names, if it names one, and its sentence.
Diagnostic DiagnosticOfFault(const std::exception& fault);
