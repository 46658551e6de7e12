#pragma once

#include <functional>
#include <vector>

#include "base/Warning.h"

// Standard error's way with the warnings of a window that edits its level: each is told once,
// not again at every start-up an edit brings, until a start-up goes without it. The observers
// still hear every start-up's warnings whole (the panel lists them all).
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
