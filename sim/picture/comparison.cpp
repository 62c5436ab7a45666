/*
 * Scans two pictures over one area and hands each differing pixel to a callback. One function
 * counts those pixels and grows a box around them, the other paints them red on a faded copy, so
 * both agree on what a change is. Sizes are not checked here: both pictures must cover the whole
 * area.
 */
#include "sim/picture/comparison.h"

#include <algorithm>
#include <cstdlib>

namespace sim {
namespace {

// The tolerance itself still matches: at 10, channel values 100 and 110 are equal, 100 and 111
// differ.
bool differs(const std::uint8_t* a, const std::uint8_t* b, int tolerance) {
    for (int channel = 0; channel < 4; ++channel)
        if (std::abs(int(a[channel]) - int(b[channel])) > tolerance) return true;
    return false;
}

PixelBox wholeOr(const Pixels& pixels, const std::optional<PixelBox>& region) {
    return region.value_or(PixelBox{0, 0, pixels.width, pixels.height});
}

// Calls `changed(x, y)` for each pixel of `area` that differs by more than the tolerance.
template <typename Changed>
void eachChange(const Pixels& expected, const Pixels& actual, int tolerance, const PixelBox& area,
                Changed changed) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (differs(expected.at(x, y), actual.at(x, y), tolerance)) changed(x, y);
}

} // namespace

PictureDifference comparePixels(const Pixels& expected, const Pixels& actual, int tolerance,
                                const std::optional<PixelBox>& region) {
    PictureDifference difference;
    // The box starts inside out, so the first change sets all four edges: a lone one at (3, 5)
    // gives 3, 5, 1, 1.
    int left = actual.width, top = actual.height, right = -1, bottom = -1;
    eachChange(expected, actual, tolerance, wholeOr(actual, region), [&](int x, int y) {
        ++difference.count;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    });
    if (difference.count) difference.box = {left, top, right - left + 1, bottom - top + 1};
    return difference;
}

Pixels differencePicture(const Pixels& expected, const Pixels& actual, int tolerance,
                         const std::optional<PixelBox>& region) {
    Pixels marked = actual;
    // A quarter of each colour over white, opaque, so that the red stands out on any screen.
    for (std::size_t i = 0; i < marked.rgba.size(); i += 4) {
        // Needs the pixel's own alpha, so that is overwritten only afterwards. Opaque 0 becomes
        // 191 and opaque 255 becomes 254, which still fits a byte.
        for (std::size_t channel = 0; channel < 3; ++channel)
            marked.rgba[i + channel] = static_cast<std::uint8_t>(
                191 + marked.rgba[i + channel] * marked.rgba[i + 3] / (255 * 4));
        marked.rgba[i + 3] = 255;
    }
    // Compares with the untouched `actual`, since fading has already changed every pixel of the
    // copy.
    eachChange(expected, actual, tolerance, wholeOr(actual, region), [&](int x, int y) {
        std::uint8_t* pixel = marked.at(x, y);
        pixel[0] = 255;
        pixel[1] = pixel[2] = 0;
        pixel[3] = 255;
    });
    return marked;
}

} // namespace sim
