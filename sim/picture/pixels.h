#pragma once

// Pictures as pixels, to compare a screen with a saved picture: a PNG file read into 8-bit RGBA
// and written back, with libpng. Nothing is drawn here (the painter draws); this room only reads,
// compares and marks pixels, so a run that compares pictures loads no drawing library.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// A picture that cannot be read: not a PNG, or a damaged one.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom, 4 bytes a pixel, not premultiplied

    const std::uint8_t* at(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::uint8_t* at(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// The pixels of a PNG file's bytes, whatever its colour type and depth. Raises PictureError with
// libpng's reason for bytes that are no PNG, and for a picture larger than `maximumPixels`.
Pixels decodePng(const std::vector<std::uint8_t>& bytes, std::uint64_t maximumPixels = 1ull << 26);

// The PNG file's bytes of `pixels`. Raises PictureError when libpng cannot make it.
std::vector<std::uint8_t> encodePng(const Pixels& pixels);

} // namespace sim
