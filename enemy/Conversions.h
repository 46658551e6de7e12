#pragma once

#include <cstdint>
#include <string_view>

// The conversions of the definition file's attribute values. Each throws a Fault whose message
// completes the sentence "<attribute> is <value>, ...", e.g. "not a number".

// True or False in any letter case, or a number: zero is False, any other number True.
bool ToBoolean(std::string_view text);

// A decimal number with an optional sign and fraction, rounded to the nearest integer with
// halves to even (2.5 gives 2, 3.5 gives 4); blanks around it are allowed.
int32_t ToInt32(std::string_view text);
int16_t ToInt16(std::string_view text);
