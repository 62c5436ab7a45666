#pragma once

// Printf-style formatting with `%@` for a text: `stringWithFormat:` as a plug-in writes it in C++.
// Numeric conversions are the C library's own, each argument converted to the type its conversion
// expects, so no mismatch is undefined. `formatArguments` is the platform's to implement.

#include "Foundation/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace foundation {

using FormatArgument = std::variant<std::int64_t, std::uint64_t, double, std::string, Value>;

std::string formatArguments(std::string_view format, const std::vector<FormatArgument>& arguments);

template <class T> FormatArgument formatArgument(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return std::int64_t{value};
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return std::int64_t{value};
    else if constexpr (std::is_integral_v<T>)
        return std::uint64_t{value};
    else if constexpr (std::is_floating_point_v<T>)
        return double{value};
    else if constexpr (std::is_same_v<T, Value>)
        return value;
    else if constexpr (std::is_same_v<T, objc::Id>)
        return unbox(value);
    else
        return std::string(value);
}

// `stringWithFormat:`.
template <class... A> std::string stringWithFormat(std::string_view format, const A&... args) {
    return formatArguments(format, {formatArgument(args)...});
}

} // namespace foundation
