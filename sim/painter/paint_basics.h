#pragma once

// What every part of the painter shares: colours and rectangles in points, Cairo surfaces, the
// rounded rectangle views are clipped and filled with, and reading the values of a view node. A key
// that is missing or of another type reads as absent (or the fallback), so a partial node still
// draws.

#include <array>
#include <cairo.h>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sim::paint {

using Json = nlohmann::json;

struct Colour {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

inline constexpr Colour white{1, 1, 1, 1};
// UIKit's tint where no view in the chain sets one.
inline constexpr Colour systemBlue{0, 0.478, 1, 1};

void setColour(cairo_t* cairo, const Colour& colour);
void roundedRectangle(cairo_t* cairo, const Rect& box, double radius);

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface makeSurface(int width, int height);
// Makes every pixel of an image surface transparent, as in a new one.
void clearSurface(cairo_surface_t* surface);

// The values of a view node.
double number(const Json& node, const char* key, double fallback);
bool flag(const Json& node, const char* key);
std::string text(const Json& node, const char* key);

template <std::size_t N>
std::optional<std::array<double, N>> numbers(const Json& node, const char* key) {
    auto found = node.find(key);
    if (found == node.end() || !found->is_array() || found->size() != N) return std::nullopt;
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*found)[i].is_number()) return std::nullopt;
        values[i] = (*found)[i].get<double>();
    }
    return values;
}

std::optional<Colour> colour(const Json& node, const char* key);
std::optional<Rect> rect(const Json& node, const char* key);
// Whether the key is there and not null.
bool has(const Json& node, const char* key);

} // namespace sim::paint
