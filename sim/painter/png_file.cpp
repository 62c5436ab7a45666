/*
 * Encodes a 32-bit Cairo picture as an 8-bit PNG into an open file. writePngFile checks the format
 * and size, flushes pending drawing and settles whether alpha can be left out, because the PNG
 * header fixes the colour type before the first row. encode then converts and writes one row at a
 * time through a single buffer. A libpng error leaves its message in a string owned by
 * writePngFile, jumps back into encode and comes out as false, which writePngFile turns into an
 * exception.
 */
#include "sim/painter/png_file.h"

#include <cairo.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <stdexcept>
#include <vector>

namespace sim {
namespace {

// Cairo keeps a pixel as one native 32-bit word: alpha, then red, green and blue premultiplied.
std::uint32_t pixelAt(const unsigned char* row, int x) {
    // Copied and not read through a cast pointer, which keeps clear of alignment and aliasing
    // rules. As a native word, the shifts that pick out channels work in either byte order.
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, sizeof pixel);
    return pixel;
}

bool everyPixelOpaque(cairo_surface_t* surface) {
    // The top byte of an RGB24 pixel is unused and may hold anything, so it must not be tested as
    // alpha.
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) return true;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // A row at once, without a branch for each pixel, which the compiler vectorizes.
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        // The AND of a row keeps an alpha of 0xFF only if every pixel in it has that alpha; one
        // pixel of 0xFE clears a bit. The scan stops at the first row that fails.
        std::uint32_t all = 0xFFFFFFFF;
        for (int x = 0; x < width; ++x)
            all &= pixelAt(row, x);
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

// One row as PNG stores it: RGB, or RGBA with the colours divided by alpha as Cairo divides them.
void convertRow(const unsigned char* row, int width, bool opaque, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = pixelAt(row, x);
        std::uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        // Three bytes a pixel here and four below, which has to match the colour type that encode
        // puts in the header.
        if (opaque) {
            *out++ = static_cast<unsigned char>(red);
            *out++ = static_cast<unsigned char>(green);
            *out++ = static_cast<unsigned char>(blue);
            continue;
        }
        std::uint32_t alpha = pixel >> 24;
        auto divided = [alpha](std::uint32_t channel) {
            if (alpha == 0xFF) return static_cast<unsigned char>(channel);
            // Adding half of alpha rounds to the nearest value: a channel of 64 under an alpha of
            // 128 gives (16320 + 64) / 128 = 128.
            return static_cast<unsigned char>((channel * 255 + alpha / 2) / alpha);
        };
        // Handled apart because the division above would be by zero.
        if (alpha == 0) {
            std::memset(out, 0, 4);
        } else {
            out[0] = divided(red);
            out[1] = divided(green);
            out[2] = divided(blue);
            out[3] = static_cast<unsigned char>(alpha);
        }
        out += 4;
    }
}

void onError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    // Copied before the jump, since the message may not outlive the libpng call that raised it.
    // libpng requires an error handler not to return, hence the jump.
    reason->assign(message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything encode needs, borrowed from writePngFile, which keeps it alive for the whole call.
// The row buffer must hold four bytes for each pixel of the width.
struct Encoding {
    FILE* file;
    cairo_surface_t* surface;
    bool opaque;
    unsigned char* rowBuffer;
    std::string* reason;
};

// libpng reports errors by a long jump back into this function, so it holds nothing that has a
// destructor: whatever it needs lives in the caller.
bool encode(const Encoding& job) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, job.reason, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Errors in any libpng call below land here a second time with a nonzero value. Both pointers
    // are set before this point and not changed until they are destroyed, so they are still valid
    // after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    int width = cairo_image_surface_get_width(job.surface);
    int height = cairo_image_surface_get_height(job.surface);
    int stride = cairo_image_surface_get_stride(job.surface);
    const unsigned char* data = cairo_image_surface_get_data(job.surface);
    png_init_io(png, job.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 job.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 1 and no filter trade file size for speed.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        convertRow(data + static_cast<std::ptrdiff_t>(y) * stride, width, job.opaque,
                   job.rowBuffer);
        png_write_row(png, job.rowBuffer);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePngFile(cairo_surface_t* surface, std::FILE* file) {
    cairo_format_t format = cairo_image_surface_get_format(surface);
    // pixelAt steps four bytes a pixel, so other formats would be misread.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        throw std::runtime_error("not a 32-bit picture");
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0) throw std::runtime_error("an empty picture");
    cairo_surface_flush(surface);

    bool opaque = everyPixelOpaque(surface);
    std::vector<unsigned char> rowBuffer(static_cast<std::size_t>(width) * 4);
    // Stands unless onError replaces it, so it is the reason given when libpng returns null
    // without a message.
    std::string reason = "out of memory";
    if (!encode({file, surface, opaque, rowBuffer.data(), &reason}))
        throw std::runtime_error(reason);
    // Rows may still sit in the stream's buffer, so a full disk may only show up at this flush.
    if (std::fflush(file) != 0 || std::ferror(file)) throw std::runtime_error(std::strerror(errno));
}

} // namespace sim
