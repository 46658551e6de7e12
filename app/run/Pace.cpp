#include "app/run/Pace.h"

namespace {

// The sleep of a pass at the normal pace.
constexpr int32_t kPassMilliseconds = 10;

}  // namespace

void Pace::Faster() {
  if (doublings_ < kFastest) ++doublings_;
}

void Pace::Slower() {
  if (doublings_ > kSlowest) --doublings_;
}

int32_t Pace::PassesPerSleep() const {
  return doublings_ > 0 ? int32_t{1} << doublings_ : 1;
}

int32_t Pace::SleepMilliseconds() const {
  return doublings_ < 0 ? kPassMilliseconds << -doublings_ : kPassMilliseconds;
}

std::string Pace::Words() const {
  return doublings_ < 0 ? "÷" + std::to_string(1 << -doublings_)
                        : "×" + std::to_string(1 << doublings_);
}
