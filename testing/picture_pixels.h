#pragma once

// Reading the device's screenshots back in tests: a PNG file as a Cairo surface, and the colour
// of the pixel under a point of a 2x picture.

#include <array>
#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

inline Surface readPng(const std::filesystem::path& file) {
    return Surface(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
}

// The pixel at a column and row of an image, as Cairo holds it: 0xAARRGGBB, premultiplied.
inline std::uint32_t pixelValue(cairo_surface_t* image, int column, int row) {
    std::uint32_t value;
    std::memcpy(&value,
                cairo_image_surface_get_data(image) + row * cairo_image_surface_get_stride(image) +
                    4 * column,
                sizeof value);
    return value;
}

// Red, green, blue of the pixel under a point (in points) of a 2x picture.
inline std::array<int, 3> colourAt(cairo_surface_t* image, double x, double y) {
    std::uint32_t value = pixelValue(image, static_cast<int>(x * 2), static_cast<int>(y * 2));
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
}
