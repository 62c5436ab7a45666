#pragma once

// The shapes a script's words must have, checked a character at a time. std::regex matches by
// recursion, a stack frame or more a character, so a long enough word would overflow the stack.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace sim {

// A version such as 9.3 or 9.3.5.
bool isVersion(std::string_view text);
// A hardware model such as iPhone6,2: letters, digits, a comma, digits.
bool isModel(std::string_view text);
// A class name: a letter or _, then letters, digits and _.
bool isClassName(std::string_view text);
// A bundle identifier: a letter or digit, then letters, digits, dots and dashes.
bool isBundleIdentifier(std::string_view text);

// A time of day H:MM or HH:MM from 0:00 to 23:59, as hour and minute.
std::optional<std::pair<int, int>> timeOfDay(std::string_view text);
// Digits with an optional fraction ("320", "0.25"), no sign and no exponent; none for another
// shape or a number too large for a double.
std::optional<double> decimalOf(std::string_view text);
// A whole number in decimal, with an optional minus sign; none for another shape or one that does
// not fit 64 bits.
std::optional<std::int64_t> wholeNumberOf(std::string_view text);

} // namespace sim
