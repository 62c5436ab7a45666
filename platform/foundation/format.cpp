/*
 * Walks a format once, cuts each conversion into flags, length and letter, and prints it with a
 * small format of its own through snprintf. The caller's length modifier never reaches snprintf:
 * convert narrows the argument itself and writes the modifier that fits the C++ type it passes.
 * The asInteger, asReal and asObjectText helpers let each kind of argument serve each conversion.
 * Arguments are used up in order, one for each conversion.
 */
#include "platform/foundation/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace foundation {
namespace {

std::int64_t asInteger(const FormatArgument& argument) {
    if (auto* i = std::get_if<std::int64_t>(&argument)) return *i;
    // A value above the signed range keeps its bits and turns negative here; the unsigned
    // conversions cast it back, so they lose nothing.
    if (auto* u = std::get_if<std::uint64_t>(&argument)) return static_cast<std::int64_t>(*u);
    if (auto* d = std::get_if<double>(&argument)) return Value(*d).integerValue();
    if (auto* v = std::get_if<Value>(&argument)) return v->integerValue();
    // The last alternative left is a text, so this std::get cannot throw for a variant that holds
    // a value.
    return Value(std::get<std::string>(argument)).integerValue();
}

double asReal(const FormatArgument& argument) {
    if (auto* d = std::get_if<double>(&argument)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&argument)) return static_cast<double>(*i);
    if (auto* u = std::get_if<std::uint64_t>(&argument)) return static_cast<double>(*u);
    if (auto* v = std::get_if<Value>(&argument)) return v->doubleValue();
    return Value(std::get<std::string>(argument)).doubleValue();
}

// `%@`: a text as itself, a number as its decimal form, none as "(null)".
std::string asObjectText(const FormatArgument& argument) {
    if (auto* s = std::get_if<std::string>(&argument)) return *s;
    if (auto* v = std::get_if<Value>(&argument)) {
        if (const std::string* text = v->text()) return *text;
        if (v->isNone()) return "(null)";
        // Reals are picked out before the general number case, which would print them through
        // integerValue. The inner call gets a double and the letter g, so it does not come back
        // here.
        if (v->kind() == Value::Kind::Real) return formatArguments("%g", {v->doubleValue()});
        if (v->isNumber()) return std::to_string(v->integerValue());
        return "<object>";
    }
    if (auto* i = std::get_if<std::int64_t>(&argument)) return std::to_string(*i);
    if (auto* u = std::get_if<std::uint64_t>(&argument)) return std::to_string(*u);
    return formatArguments("%g", {std::get<double>(argument)});
}

// Measures first, then prints into a buffer with one more byte for the terminator, which the last
// resize drops. T must be the type that the conversion names, since snprintf cannot check it.
template <class T> std::string printOne(const std::string& conversion, T value) {
    int size = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (size < 0) return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), conversion.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// One conversion, its argument converted to exactly the type the length modifier asks for.
std::string convert(const std::string& flags, const std::string& length, char specifier,
                    const FormatArgument& argument) {
    std::string conversion = "%" + flags;
    switch (specifier) {
    case 'd':
    case 'i': {
        std::int64_t value = asInteger(argument);
        if (length == "ll" || length == "q" || length == "l" || length == "z" || length == "j" ||
            length == "t")
            return printOne(conversion + "lld", static_cast<long long>(value));
        // The casts do the narrowing that the modifier asks for: 300 with "%hhd" becomes 44, and
        // 70000 with "%hd" becomes 4464.
        if (length == "hh")
            return printOne(conversion + "d", static_cast<int>(static_cast<signed char>(value)));
        if (length == "h")
            return printOne(conversion + "d", static_cast<int>(static_cast<short>(value)));
        // Without a modifier the low 32 bits count, so 4294967297 prints as 1.
        return printOne(conversion + "d", static_cast<int>(value));
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        // A negative number becomes its two's complement and is then cut to the width asked for:
        // -1 prints as "ff" with "%hhx" and as "ffffffff" with "%x".
        auto value = static_cast<std::uint64_t>(asInteger(argument));
        std::string c(1, specifier);
        if (length == "ll" || length == "q" || length == "l" || length == "z" || length == "j" ||
            length == "t")
            return printOne(conversion + "ll" + c, static_cast<unsigned long long>(value));
        if (length == "hh")
            return printOne(conversion + c,
                            static_cast<unsigned>(static_cast<unsigned char>(value)));
        if (length == "h")
            return printOne(conversion + c,
                            static_cast<unsigned>(static_cast<unsigned short>(value)));
        return printOne(conversion + c, static_cast<unsigned>(value));
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        // The device's C library prints every NaN without a sign; x86 makes 0 / 0 a negative one.
        double value = asReal(argument);
        // The length is ignored because the argument is passed as a double. Only a NaN goes
        // through fabs, so negative numbers keep their sign.
        return printOne(conversion + specifier, std::isnan(value) ? std::fabs(value) : value);
    }
    case 'c':
        return printOne(conversion + "c", static_cast<int>(asInteger(argument)));
    case 's':
    case '@':
        // The temporary text lives until printOne returns, so its pointer holds for both snprintf
        // calls. A number given to "%s" is printed as text and never taken for a pointer, and a
        // precision cuts the text: "%.3@" with "abcdef" gives "abc".
        return printOne(conversion + "s", asObjectText(argument).c_str());
    default:
        // An unknown letter prints nothing, but the caller has already moved past its argument.
        return {};
    }
}

} // namespace

// For "%-5ld" and 42 the flags are "-5", the length "l" and the letter 'd'; convert prints with
// "%-5lld" and gives "42" followed by three spaces.
std::string formatArguments(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        std::string flags;
        while (j < format.size() && std::strchr("-+ #0'", format[j]))
            flags += format[j++];
        while (j < format.size() && ((format[j] >= '0' && format[j] <= '9') || format[j] == '.'))
            flags += format[j++];
        std::string length;
        while (j < format.size() && std::strchr("hlqLzjt", format[j]))
            length += format[j++];
        // A conversion cut off by the end of the format is dropped together with its percent sign,
        // so "50%" prints "50".
        if (j >= format.size()) break;
        char specifier = format[j];
        // A conversion without an argument prints nothing rather than reading past the list.
        if (next < arguments.size()) out += convert(flags, length, specifier, arguments[next++]);
        i = j;
    }
    return out;
}

} // namespace foundation
