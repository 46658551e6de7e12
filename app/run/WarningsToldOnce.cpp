/*
 * Passes on a warning of a file only if the start-up before did not give it, so StartUp must shift
 * the lists first.
 */
#include "app/run/WarningsToldOnce.h"

#include <algorithm>
#include <utility>

void WarningsToldOnce::StartedUp(const std::vector<Warning>& warnings) {
  StartUp();
  for (const Warning& warning : warnings) Heard(warning);
}

void WarningsToldOnce::StartUp() {
  told_ = std::exchange(heard_, {});
}

void WarningsToldOnce::Heard(const Warning& warning) {
  // A warning of no file is never remembered, so each repeat is told.
  if (warning.File.empty()) return tell_(warning);
  heard_.push_back(warning);
  if (std::find(told_.begin(), told_.end(), warning) == told_.end()) tell_(warning);
}
