/*
 * Loads PNG files together with their pixels per point, and blurs image surfaces in place.
 * loadImage() tries the sharper siblings first and the named file last, each through loadPng(),
 * whose empty answer lets the search go on. blur() stands apart from these and runs blurLine()
 * over the rows and then the columns, with one scratch buffer for all the lines.
 */
#include "sim/painter/images.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sim::paint {
namespace {

// Far above any image a package or the platform ships (a few KiB): a file larger is drawn as none.
constexpr std::uintmax_t largestImageFile = 16 * 1024 * 1024;

std::optional<Image> loadPng(const std::string& path, double scale) {
    std::error_code error;
    // A failed size query sets `error` and is refused like a file that is too large.
    if (path.empty() || !std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > largestImageFile || error)
        return std::nullopt;
    Surface surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return Image{std::move(surface), scale};
}

// One box-blur pass along a row or column of `length` pixels `step` apart: each channel of each
// pixel becomes the mean of the 2·radius + 1 pixels around it, the edge pixels standing in for
// those beyond the edge.
void blurLine(std::uint32_t* first, std::ptrdiff_t step, int length, int radius,
              std::vector<std::uint32_t>& copy) {
    // The means overwrite the line while the window still needs the old values behind it, so they
    // are read from a copy.
    copy.assign(static_cast<std::size_t>(length), 0);
    for (int i = 0; i < length; ++i)
        copy[static_cast<std::size_t>(i)] = first[i * step];
    auto pixel = [&](int i) {
        return copy[static_cast<std::size_t>(std::clamp(i, 0, length - 1))];
    };
    auto channel = [](std::uint32_t value, int c) {
        return static_cast<int>((value >> (8 * c)) & 0xFF);
    };
    // One running sum per byte of the pixel, first filled for the window around pixel 0, makes the
    // work per pixel independent of the radius.
    std::array<int, 4> sums{};
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sums[static_cast<std::size_t>(c)] += channel(pixel(i), c);
    const int window = 2 * radius + 1;
    for (int i = 0; i < length; ++i) {
        std::uint32_t mean = 0;
        for (int c = 0; c < 4; ++c)
            mean |= static_cast<std::uint32_t>(sums[static_cast<std::size_t>(c)] / window)
                    << (8 * c);
        first[i * step] = mean;
        // With radius 1 and values 10, 20, 30, 40 the sum starts as 10 + 10 + 20 = 40, mean 13.
        // Then 10 leaves and 30 enters: 60, mean 20.
        std::uint32_t leaving = pixel(i - radius), entering = pixel(i + radius + 1);
        for (int c = 0; c < 4; ++c)
            sums[static_cast<std::size_t>(c)] += channel(entering, c) - channel(leaving, c);
    }
}

} // namespace

std::optional<Image> loadImage(const std::string& hostPath, double screenScale) {
    std::filesystem::path path(hostPath);
    std::string stem = path.stem().string();
    if (stem.find('@') == std::string::npos)
        for (int scale = 3; scale >= 2; --scale) {
            if (screenScale < scale) continue;
            std::filesystem::path sharper =
                path.parent_path() /
                (stem + "@" + std::to_string(scale) + "x" + path.extension().string());
            if (auto image = loadPng(sharper.string(), scale)) return image;
        }
    double scale = stem.ends_with("@3x") ? 3 : stem.ends_with("@2x") ? 2 : 1;
    return loadPng(hostPath, scale);
}

void blur(cairo_surface_t* surface, int radius) {
    if (radius < 1) return;
    // Cairo needs the flush before its pixels are touched directly, and the mark_dirty at the end
    // to notice the change.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    // Cairo counts the stride in bytes; in 4-byte pixels it is the step from one row to the next,
    // padding included.
    std::ptrdiff_t stride = cairo_image_surface_get_stride(surface) / 4;
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    std::vector<std::uint32_t> copy;
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y)
            blurLine(pixels + y * stride, 1, width, radius, copy);
        for (int x = 0; x < width; ++x)
            blurLine(pixels + x, stride, height, radius, copy);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace sim::paint
