#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "app/PassObserver.h"

// The --trace output: a CSV header, then one row for every completed pass.
class TraceFile {
 public:
  // Opens the file ("-" is standard output); a file that cannot be written is a fault.
  explicit TraceFile(const std::string& name);

  void Row(const PassReport& pass);

  // Makes sure every row so far has reached the file; a write error is a fault.
  void Flush();

 private:
  std::string name_;
  std::ofstream file_;
  std::ostream* out_;
};
