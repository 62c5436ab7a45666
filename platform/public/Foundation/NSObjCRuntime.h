#pragma once

// Foundation's integer types and ranges.

#include <climits>

using NSInteger = long;
using NSUInteger = unsigned long;
inline constexpr NSUInteger NSNotFound = LONG_MAX;

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    bool operator==(const NSRange&) const = default;
};
inline constexpr NSRange NSMakeRange(NSUInteger location, NSUInteger length) {
    return {location, length};
}
