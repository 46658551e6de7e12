#pragma once

#include <string>

// How long a wait is, in the words the forecast uses for it: "12.3 s" under an hour, then the
// two largest units, rounded down, so that it never says later than it will be:
// "2 hours 5 minutes", "3 days 18 hours", "6 years 293 days" (a year of 365 days).
std::string DurationWords(double seconds);
