#pragma once

#include <cstdint>
#include <string>

// How fast a window run goes, from an eighth of the normal pace to 64 times it. The rules never
// learn of it: above the normal pace several passes run for each sleep, below it the sleep is
// longer; every pass is the same pass at every speed.
class Pace {
 public:
  // Twice or half as fast, within the limits; a step beyond them changes nothing.
  void Faster();
  void Slower();

  // How many passes run for each sleep, and how long that sleep is.
  int32_t PassesPerSleep() const;
  int32_t SleepMilliseconds() const;

  // How long a pass lasts on average at this speed, its own work left out.
  double MillisecondsPerPass() const {
    return static_cast<double>(SleepMilliseconds()) / PassesPerSleep();
  }

  // The speed as the status line shows it: "×1", "×4", "÷8".
  std::string Words() const;

 private:
  static constexpr int32_t kSlowest = -3;  // ÷8
  static constexpr int32_t kFastest = 6;   // ×64

  int32_t doublings_ = 0;  // the speed is 2 to this power
};
