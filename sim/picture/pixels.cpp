/*
 * Turns PNG bytes into RGBA rows and back through libpng's simplified interface, raising
 * PictureError when a call fails. Reading takes the header first and the pixels second, so the
 * size is checked in between. Writing encodes twice, once to measure and once to fill the buffer.
 */
#include "sim/picture/pixels.h"

#include <png.h>

namespace sim {
namespace {

// libpng's simplified interface holds what it allocated until it finishes or is freed.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

std::string reasonOf(const png_image& image) {
    return image.message[0] ? std::string(image.message) : std::string("unknown fault");
}

} // namespace

Pixels decodePng(const std::vector<std::uint8_t>& bytes, std::uint64_t maximumPixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Declared after the image it refers to, so it is destroyed first, on a throw as well.
    ImageGuard guard{image};
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw PictureError("it is not a PNG file");
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PictureError("it is not a readable PNG file: " + reasonOf(image));
    // Only the header is read so far, so an oversized picture is refused before its pixels are
    // allocated. The cast widens the product: 65536 x 65536 would wrap to 0 in 32 bits.
    if (static_cast<std::uint64_t>(image.width) * image.height > maximumPixels)
        throw PictureError("it is too large: " + std::to_string(image.width) + "x" +
                           std::to_string(image.height) + " pixels");
    // Set after the header is read, which fills in the file's own format; the buffer size and the
    // conversion below both follow it.
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr))
        throw PictureError("it is not a readable PNG file: " + reasonOf(image));
    return pixels;
}

std::vector<std::uint8_t> encodePng(const Pixels& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    ImageGuard guard{image};
    png_alloc_size_t size = 0;
    // With no buffer, libpng only stores the bytes needed in `size`.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.rgba.data(), 0, nullptr))
        throw PictureError("cannot encode a PNG file: " + reasonOf(image));
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.rgba.data(), 0, nullptr))
        throw PictureError("cannot encode a PNG file: " + reasonOf(image));
    bytes.resize(size);
    return bytes;
}

} // namespace sim
