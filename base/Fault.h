#pragma once

#include <stdexcept>
#include <string>

// The one exception type of the program: something in the files or in the run that stops it.
// It carries a sentence meant for the user; the place that catches it reports it.
class Fault : public std::runtime_error {
 public:
  explicit Fault(const std::string& message) : std::runtime_error(message) {}
};
