#pragma once

// A property-list value (none, boolean, integer, real, text, date, data, array, dictionary): the
// plug-ins' own record type, header-only, with Foundation's conversions (`boolValue`,
// `integerValue`…). Its boxed form is an object of the class its kind has (NSString, NSNumber,
// NSDictionary…): `box` and `unbox` cross between the two, and `dictionaryWithContentsOfFile` reads
// a property list file into one. Those three are the platform's to implement (over
// CFPropertyList on the phone); the rest is here.

#include "objc/runtime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

// A moment, as seconds from 2001-01-01 00:00:00 UTC (the platform's reference date).
struct Date {
    double sinceReferenceDate = 0;
    bool operator==(const Date&) const = default;
};

struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
};

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

namespace detail {

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view skipSpace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    return text.substr(start);
}

// A double converted to an integer range without undefined behaviour: truncated toward zero,
// saturated at the ends, 0 for not-a-number.
inline std::int64_t saturate(double value, std::int64_t minimum, std::int64_t maximum) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(minimum)) return minimum;
    if (value >= static_cast<double>(maximum)) return maximum;
    return static_cast<std::int64_t>(value);
}

// The leading decimal number of a text (after white space), or an empty text when there is none.
inline std::string leadingRealText(std::string_view text) {
    text = skipSpace(text);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    std::size_t digits = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end, ++digits;
    }
    if (digits == 0) return {};
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
            end = exponent;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
        }
    }
    return std::string(text.substr(0, end));
}

} // namespace detail

// The leading-number readings of a text: its leading decimal number after white space (0 when
// there is none), clamped to the range.
inline std::int64_t leadingInteger(std::string_view text, std::int64_t minimum,
                                   std::int64_t maximum) {
    text = detail::skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate the magnitude toward the sign's end of the range, stopping at the bound.
    std::int64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        int digit = c - '0';
        if (negative) {
            if (result < (minimum + digit) / 10) return minimum;
            result = result * 10 - digit;
            if (result < minimum) return minimum;
        } else {
            if (result > (maximum - digit) / 10) return maximum;
            result = result * 10 + digit;
        }
    }
    return result;
}

inline double leadingReal(std::string_view text) {
    std::string number = detail::leadingRealText(text);
    return number.empty() ? 0 : std::strtod(number.c_str(), nullptr);
}

class Value {
public:
    enum class Kind { None, Boolean, Integer, Real, Text, Date, Data, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t{i}) {}
    Value(long i) : storage_(std::int64_t{i}) {}
    Value(long long i) : storage_(std::int64_t{i}) {}
    Value(double d) : storage_(d) {}
    Value(const char* text) : storage_(std::string(text)) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(std::string_view text) : storage_(std::string(text)) {}
    Value(foundation::Date date) : storage_(date) {}
    Value(foundation::Data data) : storage_(std::move(data)) {}
    Value(foundation::Array array) : storage_(std::move(array)) {}
    Value(foundation::Dictionary dictionary) : storage_(std::move(dictionary)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNumber() const {
        Kind k = kind();
        return k == Kind::Boolean || k == Kind::Integer || k == Kind::Real;
    }
    explicit operator bool() const { return !isNone(); }

    // Foundation's conversions. A number is true when non-zero; a text is true when, after
    // leading white space, it starts with "Y", "y", "T", "t" or a digit 1 to 9; none is false. A
    // text's number is its leading decimal number after white space (0 when there is none), clamped
    // to the range of the result. Values that are not numbers, texts or none read as NO and 0.
    bool boolValue() const {
        switch (kind()) {
        case Kind::Boolean:
            return std::get<bool>(storage_);
        case Kind::Integer:
            return std::get<std::int64_t>(storage_) != 0;
        case Kind::Real:
            return std::get<double>(storage_) != 0;
        case Kind::Text: {
            std::string_view rest = detail::skipSpace(*text());
            if (rest.empty()) return false;
            char c = rest[0];
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        default:
            return false;
        }
    }
    std::int32_t intValue() const {
        constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
        switch (kind()) {
        case Kind::Integer:
            // A number keeps its low 32 bits, as Foundation's narrowing does.
            return static_cast<std::int32_t>(std::get<std::int64_t>(storage_));
        case Kind::Real:
            return static_cast<std::int32_t>(
                detail::saturate(std::get<double>(storage_), lowest, highest));
        case Kind::Text:
            return static_cast<std::int32_t>(leadingInteger(*text(), lowest, highest));
        default:
            return static_cast<std::int32_t>(integerValue());
        }
    }
    std::int64_t integerValue() const {
        constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
        constexpr auto highest = std::numeric_limits<std::int64_t>::max();
        switch (kind()) {
        case Kind::Boolean:
            return std::get<bool>(storage_) ? 1 : 0;
        case Kind::Integer:
            return std::get<std::int64_t>(storage_);
        case Kind::Real:
            return detail::saturate(std::get<double>(storage_), lowest, highest);
        case Kind::Text:
            return leadingInteger(*text(), lowest, highest);
        default:
            return 0;
        }
    }
    float floatValue() const {
        if (kind() == Kind::Text) {
            // Read as single precision directly, so the text rounds once.
            std::string number = detail::leadingRealText(*text());
            return number.empty() ? 0 : std::strtof(number.c_str(), nullptr);
        }
        return static_cast<float>(doubleValue());
    }
    double doubleValue() const {
        switch (kind()) {
        case Kind::Boolean:
            return std::get<bool>(storage_) ? 1 : 0;
        case Kind::Integer:
            return static_cast<double>(std::get<std::int64_t>(storage_));
        case Kind::Real:
            return std::get<double>(storage_);
        case Kind::Text:
            return leadingReal(*text());
        default:
            return 0;
        }
    }

    // The stored value; none when the value is of another kind.
    const std::string* text() const { return std::get_if<std::string>(&storage_); }
    const foundation::Date* date() const { return std::get_if<foundation::Date>(&storage_); }
    const foundation::Data* data() const { return std::get_if<foundation::Data>(&storage_); }
    const foundation::Array* array() const { return std::get_if<foundation::Array>(&storage_); }
    const foundation::Dictionary* dictionary() const {
        return std::get_if<foundation::Dictionary>(&storage_);
    }
    std::string textOr(std::string_view fallback) const {
        const std::string* stored = text();
        return stored ? *stored : std::string(fallback);
    }

    // `objectForKey:`: the entry of a dictionary, none when missing or when this is no dictionary.
    Value objectForKey(std::string_view key) const {
        const foundation::Dictionary* entries = dictionary();
        if (!entries) return Value();
        auto found = entries->find(key);
        return found == entries->end() ? Value() : found->second;
    }

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, foundation::Date,
                 foundation::Data, foundation::Array, foundation::Dictionary>
        storage_;
};

// ---- What the platform implements.

// A value as an object of the class its kind has (NSString, NSNumber, NSDictionary…); none for
// none.
objc::Id box(Value value);
// The value an object holds; none for none or an object that is no property-list object.
Value unbox(const objc::Id& object);

// `NSDictionary dictionaryWithContentsOfFile:` for a device path: the root dictionary, or none for
// a missing or unreadable file, bytes that are no property list, or a root of another kind.
Value dictionaryWithContentsOfFile(const std::string& devicePath);

} // namespace foundation
