#pragma once

#include <cstdint>
#include <string>

#include "base/Fault.h"

// Arithmetic on the game's fixed-width integers. A result that does not fit is a fault,
// never a wrapped value, so every step of the motion and animation rules is exact.

namespace checked_detail {

// Out of line and cold: every checked step of a pass stays a few instructions.
[[noreturn, gnu::cold, gnu::noinline]] inline void Overflow(const char* bits, long long a, char op,
                                                            long long b) {
  throw Fault(std::string(bits) + "-bit overflow: " + std::to_string(a) + " " + op + " " +
              std::to_string(b));
}

template <typename T>
T Checked(const char* bits, T a, char op, T b) {
  T result{};
  bool overflow = false;
  switch (op) {
    case '+':
      overflow = __builtin_add_overflow(a, b, &result);
      break;
    case '-':
      overflow = __builtin_sub_overflow(a, b, &result);
      break;
    default:
      overflow = __builtin_mul_overflow(a, b, &result);
      break;
  }
  if (overflow) Overflow(bits, a, op, b);
  return result;
}

}  // namespace checked_detail

inline int32_t Add32(int32_t a, int32_t b) {
  return checked_detail::Checked("32", a, '+', b);
}
inline int32_t Sub32(int32_t a, int32_t b) {
  return checked_detail::Checked("32", a, '-', b);
}
inline int32_t Mul32(int32_t a, int32_t b) {
  return checked_detail::Checked("32", a, '*', b);
}
inline int16_t Add16(int16_t a, int16_t b) {
  return checked_detail::Checked("16", a, '+', b);
}
inline int16_t Sub16(int16_t a, int16_t b) {
  return checked_detail::Checked("16", a, '-', b);
}
inline int16_t Mul16(int16_t a, int16_t b) {
  return checked_detail::Checked("16", a, '*', b);
}

// Stores a 32-bit value in 16 bits; a value outside -32768..32767 is a fault.
inline int16_t Narrow16(int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) {
    throw Fault("16-bit overflow: " + std::to_string(value) + " does not fit in 16 bits");
  }
  return static_cast<int16_t>(value);
}
