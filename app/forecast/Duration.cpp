#include "app/forecast/Duration.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

std::string Count(int64_t number, const char* unit) {
  return std::to_string(number) + " " + unit + (number == 1 ? "" : "s");
}

// The larger unit and, unless it is none, the smaller one.
std::string TwoUnits(int64_t large, const char* largeUnit, int64_t small, const char* smallUnit) {
  return Count(large, largeUnit) + (small > 0 ? " " + Count(small, smallUnit) : "");
}

}  // namespace

std::string DurationWords(double seconds) {
  constexpr int64_t kMinute = 60, kHour = 60 * kMinute, kDay = 24 * kHour, kYear = 365 * kDay;
  if (seconds < kHour) {
    char words[32];
    std::snprintf(words, sizeof words, "%.1f s", seconds);
    return words;
  }
  const auto whole = static_cast<int64_t>(std::floor(seconds));
  if (whole < kDay) return TwoUnits(whole / kHour, "hour", whole % kHour / kMinute, "minute");
  if (whole < kYear) return TwoUnits(whole / kDay, "day", whole % kDay / kHour, "hour");
  return TwoUnits(whole / kYear, "year", whole % kYear / kDay, "day");
}
