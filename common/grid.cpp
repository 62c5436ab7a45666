#include "common/grid.h"

std::int32_t effectiveSwitchesPerPage(std::int32_t perPage) {
    return perPage >= 1 ? perPage : kDefaultSwitchesPerPage;
}

CGFloat calculateXPositionForAppNumber(std::int32_t appNumber, std::int32_t pageWidth,
                                       std::int32_t perPage) {
    // Wide arithmetic: a huge count or width must not overflow on the way.
    const std::int64_t n = appNumber;
    const std::int64_t width = pageWidth;
    const std::int64_t count = effectiveSwitchesPerPage(perPage);
    const std::int64_t spacing = count == 1 ? 0 : (width - kToggleSize * count - 30) / (count - 1);
    const std::int64_t page = (n - 1) / count;
    const std::int64_t column = (n - 1) - page * count;
    const std::int64_t pageStart = 15 + page * width;
    if (column == 0) return static_cast<CGFloat>(pageStart);
    // The devices form this sum in single precision; below 2^24 it is the exact integer.
    const float x = static_cast<float>(pageStart) +
                    static_cast<float>(column) * (45.0f + static_cast<float>(spacing));
    return static_cast<CGFloat>(x);
}
