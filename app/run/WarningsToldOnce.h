#pragma once

#include <functional>
#include <vector>

#include "base/Warning.h"

// The standard error stream's way with the warnings of a window that edits its level: each
// warning of the level is told once, not again at every start-up of the same level, which a
// run started again for each edit would otherwise repeat whole. A warning is told again only
// once a start-up has gone without it and it has come back. The run's own warnings (of no
// file) are told as they come. Only standard error keeps this count: every start-up still
// tells every observer all its warnings (the panel lists them all).
class WarningsToldOnce {
 public:
  explicit WarningsToldOnce(std::function<void(const Warning&)> tell) : tell_(std::move(tell)) {}

  // A start-up that read the level's files, with every warning it gave: StartUp, then each
  // heard. A start-up whose level did not read gives none.
  void StartedUp(const std::vector<Warning>& warnings);

  // A start-up begins: the warnings heard since the last one are those told already.
  void StartUp();

  // A warning of the run: told unless the last start-up gave it too.
  void Heard(const Warning& warning);

 private:
  std::function<void(const Warning&)> tell_;
  std::vector<Warning> told_;   // the warnings of the start-up before
  std::vector<Warning> heard_;  // those of this one
};
