#pragma once

// A screen compared with a saved picture, pixel by pixel: how many pixels differ by more than a
// tolerance in any channel (red, green, blue or alpha), where, and a picture that shows them.

#include "sim/picture/pixels.h"

#include <optional>

namespace sim {

// A rectangle of pixels: its top left corner, width and height.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelBox&) const = default;
};

struct PictureDifference {
    std::int64_t count = 0; // pixels that differ by more than the tolerance
    PixelBox box;           // the smallest box that holds them all; empty when none differ
};

// Compares two pictures of the same size within `region` (the whole picture when none; the
// caller keeps it inside the pictures).
PictureDifference comparePixels(const Pixels& expected, const Pixels& actual, int tolerance,
                                const std::optional<PixelBox>& region);

// The changes marked: `actual` faded towards white, and every pixel that differs from `expected`
// by more than the tolerance (within `region`) pure red. Both are of one size.
Pixels differencePicture(const Pixels& expected, const Pixels& actual, int tolerance,
                         const std::optional<PixelBox>& region);

} // namespace sim
