#include "sim/painter/png_file.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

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

// The rows are deflated in bands of this many, each band on a thread of its own, into the one zlib
// stream a PNG holds: a band is a run of deflate blocks ending on a byte boundary (a sync flush),
// the last band's ending the stream, and the checksum is put together from the bands' own. The
// bands depend on the picture's height alone, so a picture gives the same file on any machine.
constexpr int bandRows = 128;

struct Picture {
    const unsigned char* data;
    int width, height, stride;
    bool opaque;      // stored as RGB: taken so until a pixel that is not is met
    bool knownOpaque; // RGB24, without alpha
};

struct Band {
    int firstRow = 0, endRow = 0;
    std::size_t rawLength = 0; // bytes before deflating
    uLong adler = 1;
    std::vector<unsigned char> deflated;
    bool failed = false;
    bool translucent = false; // a pixel of the band is not opaque, though the picture was taken so
};

// Runs `work(i)` for every i below `count`, spread over the machine's processors.
template <typename Work> void forEachBand(std::size_t count, const Work& work) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    std::size_t threads = std::min<std::size_t>(count, std::thread::hardware_concurrency());
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break; // fewer helpers: the same bands, done by those there are
        }
    worker();
}

bool rowsOpaque(const Picture& picture, int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
        // A row at once, without a branch for each pixel, which the compiler vectorizes.
        const unsigned char* row = picture.data + static_cast<std::ptrdiff_t>(y) * picture.stride;
        std::uint32_t all = 0xFFFFFFFF;
        for (int x = 0; x < picture.width; ++x)
            all &= pixelAt(row, x);
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

// A band's rows as PNG stores them, each after its filter byte (none), deflated at the quickest
// level.
void deflateBand(const Picture& picture, Band& band, bool last) {
    if (picture.opaque && !picture.knownOpaque &&
        !rowsOpaque(picture, band.firstRow, band.endRow)) {
        band.translucent = true;
        return;
    }
    std::size_t rowLength = 1 + static_cast<std::size_t>(picture.width) * (picture.opaque ? 3 : 4);
    std::vector<unsigned char> raw(rowLength *
                                   static_cast<std::size_t>(band.endRow - band.firstRow));
    for (int y = band.firstRow; y < band.endRow; ++y) {
        unsigned char* out = raw.data() + rowLength * static_cast<std::size_t>(y - band.firstRow);
        out[0] = PNG_FILTER_VALUE_NONE;
        convertRow(picture.data + static_cast<std::ptrdiff_t>(y) * picture.stride, picture.width,
                   picture.opaque, out + 1);
    }
    band.rawLength = raw.size();
    band.adler = adler32_z(1, raw.data(), raw.size());
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        band.failed = true;
        return;
    }
    // Room for the whole band and the empty block a sync flush ends with.
    band.deflated.resize(deflateBound(&stream, raw.size()) + 16);
    stream.next_in = raw.data();
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = band.deflated.data();
    stream.avail_out = static_cast<uInt>(band.deflated.size());
    int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.failed = stream.avail_in != 0 || (last ? status != Z_STREAM_END : stream.avail_out == 0);
    band.deflated.resize(stream.total_out);
    deflateEnd(&stream);
}

// The picture's zlib stream: the header of the quickest level, the bands, the checksum; with
// alpha when a pixel is not opaque after all, which `picture` then says.
std::vector<unsigned char> deflatedPicture(Picture& picture) {
    std::vector<Band> bands((static_cast<std::size_t>(picture.height) + bandRows - 1) / bandRows);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i].firstRow = static_cast<int>(i) * bandRows;
        bands[i].endRow = std::min(picture.height, bands[i].firstRow + bandRows);
    }
    forEachBand(bands.size(), [&](std::size_t i) {
        try {
            deflateBand(picture, bands[i], i + 1 == bands.size());
        } catch (const std::bad_alloc&) {
            bands[i].failed = true;
        }
    });
    std::vector<unsigned char> stream = {0x78, 0x01};
    uLong adler = 1;
    for (const Band& band : bands)
        if (band.translucent) {
            picture.opaque = false;
            return deflatedPicture(picture);
        }
    for (const Band& band : bands) {
        if (band.failed) throw std::runtime_error("cannot compress the picture");
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawLength));
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<unsigned char>(adler >> shift));
    return stream;
}

void onError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    // Copied before the jump, since the message may not outlive the libpng call that raised it.
    // libpng requires an error handler not to return, hence the jump.
    reason->assign(message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct Encoding {
    FILE* file;
    const Picture* picture;
    const std::vector<unsigned char>* deflated;
    std::string* reason;
};

// libpng writes the file's chunks around the image data deflated here. It reports errors by a long
// jump back into this function, so it holds nothing that has a destructor: whatever it needs lives
// in the caller.
bool encode(const Encoding& job) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, job.reason, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, job.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.picture->width),
                 static_cast<png_uint_32>(job.picture->height), 8,
                 job.picture->opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // In chunks of a size every reader takes.
    constexpr std::size_t largestChunk = 1 << 20;
    for (std::size_t at = 0; at < job.deflated->size(); at += largestChunk)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job.deflated->data() + at,
                        std::min(largestChunk, job.deflated->size() - at));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePngFile(cairo_surface_t* surface, std::FILE* file) {
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        throw std::runtime_error("not a 32-bit picture");
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0) throw std::runtime_error("an empty picture");
    cairo_surface_flush(surface);

    // A screen is opaque: its rows are deflated as RGB while they are looked through, and again
    // with alpha only when a pixel is not.
    Picture picture{cairo_image_surface_get_data(surface),   width, height,
                    cairo_image_surface_get_stride(surface), true,  format == CAIRO_FORMAT_RGB24};
    std::vector<unsigned char> deflated = deflatedPicture(picture);
    std::string reason = "out of memory";
    if (!encode({file, &picture, &deflated, &reason})) throw std::runtime_error(reason);
    if (std::fflush(file) != 0 || std::ferror(file)) throw std::runtime_error(std::strerror(errno));
}

} // namespace sim
