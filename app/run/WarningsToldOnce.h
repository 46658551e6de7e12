#pragma once

#include <functional>
#include <vector>

#include "base/Warning.h"

// Tells each warning of a level once, not again at every start-up of the same level: a run
// started again for each edit of the level would otherwise repeat them all. A warning is told
// again only once a start-up has gone without it and it has come back. The run's own warnings
// (of no file) are told as they come.
class WarningsToldOnce {
 public:
  explicit WarningsToldOnce(std::function<void(const Warning&)> tell) : tell_(std::move(tell)) {}

  // A start-up begins: the warnings heard since the last one are those told already.
  void StartUp();

  // A warning of the run: told unless the last start-up gave it too.
  void Heard(const Warning& warning);

 private:
  std::function<void(const Warning&)> tell_;
  std::vector<Warning> told_;   // the warnings of the start-up before
  std::vector<Warning> heard_;  // those of this one
};
