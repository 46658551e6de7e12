#pragma once

#include <cstdint>
#include <string>

// A likely mistake in one of the designer's files. It never stops anything: the files read and
// run exactly as they would without it. Line and Column count from 1; 0 means not known.
struct Warning {
  std::string File;
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Message;

  friend bool operator==(const Warning&, const Warning&) = default;
};

// The warning as a compiler writes one, "file:line:column: warning: message", leaving out the
// column when it is 0 and both line and column when the line is 0.
std::string FormatWarning(const Warning& w);
