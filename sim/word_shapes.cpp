/*
 * Checks words against fixed shapes and reads times and numbers out of them. The shape tests rest
 * on `runOf` and `isDigits`, which know ASCII only and ignore the locale. The number readers
 * demand that the entire word is used up, so trailing text makes them answer none.
 */
#include "sim/word_shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sim {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the run of characters at the front of `text` that pass `allowed`.
std::size_t runOf(std::string_view text, bool (*allowed)(char)) {
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), allowed) -
                                    text.begin());
}

bool isDigits(std::string_view text) {
    return !text.empty() && runOf(text, isDigit) == text.size();
}

} // namespace

bool isVersion(std::string_view text) {
    int parts = 0;
    while (true) {
        std::size_t dot = text.find('.');
        // For the last part `dot` is npos and `substr` takes the rest. "9.3." fails here, since
        // nothing follows its second dot and `isDigits` refuses empty text.
        if (!isDigits(text.substr(0, dot))) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts == 2 || parts == 3;
}

bool isModel(std::string_view text) {
    std::size_t letters = runOf(text, isLetter);
    std::size_t comma = text.find(',');
    if (letters == 0 || comma == std::string_view::npos) return false;
    // A comma is no letter, so it cannot lie before `letters` and the subtraction cannot wrap.
    // "iPhone6,2" has 6 letters and its comma at 7, which leaves "6" and "2" to test.
    return isDigits(text.substr(letters, comma - letters)) && isDigits(text.substr(comma + 1));
}

bool isClassName(std::string_view text) {
    auto word = [](char c) { return isLetter(c) || isDigit(c) || c == '_'; };
    return !text.empty() && !isDigit(text.front()) && std::all_of(text.begin(), text.end(), word);
}

bool isBundleIdentifier(std::string_view text) {
    auto part = [](char c) { return isLetter(c) || isDigit(c) || c == '.' || c == '-'; };
    return !text.empty() && (isLetter(text.front()) || isDigit(text.front())) &&
           std::all_of(text.begin(), text.end(), part);
}

std::optional<std::pair<int, int>> timeOfDay(std::string_view text) {
    std::size_t colon = text.find(':');
    // One or two hour digits pass, so "7:05" gives 7 and 5, while "7:5" fails on the minutes'
    // length below.
    if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
    std::string_view hours = text.substr(0, colon), minutes = text.substr(colon + 1);
    if (!isDigits(hours) || !isDigits(minutes) || minutes.size() != 2) return std::nullopt;
    int hour = 0, minute = 0;
    // At most two digits are left by now, so neither conversion can fail or overflow.
    std::from_chars(hours.data(), hours.data() + hours.size(), hour);
    std::from_chars(minutes.data(), minutes.data() + minutes.size(), minute);
    if (hour > 23 || minute > 59) return std::nullopt;
    return std::pair{hour, minute};
}

std::optional<double> decimalOf(std::string_view text) {
    std::size_t whole = runOf(text, isDigit);
    if (whole == 0) return std::nullopt;
    // This comes before `from_chars` because that would take an exponent: "1.5e3" is refused here,
    // and so is "5." with its empty fraction.
    if (whole < text.size() && (text[whole] != '.' || !isDigits(text.substr(whole + 1))))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> wholeNumberOf(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` reads a minus sign but no plus sign or leading blank. "12x" stops before the
    // end of the text and is refused.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace sim
