/*
 * Small helpers over Cairo and JSON that the painting code builds on. The drawing helpers set a
 * source, add a path or manage a surface, and leave filling or stroking a path to the caller. The
 * readers look a key up and check its type before converting, so a bad value gives a fallback or
 * an empty result instead of an exception.
 */
#include "sim/painter/paint_basics.h"

#include <algorithm>
#include <cmath>

namespace sim::paint {

void setColour(cairo_t* cairo, const Colour& colour) {
    cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, colour.alpha);
}

void roundedRectangle(cairo_t* cairo, const Rect& box, double radius) {
    // At most half the shorter side, so that opposite corners cannot overlap: a box of 10 by 4
    // with a radius of 5 gets 2.
    radius = std::clamp(radius, 0.0, std::min(box.width, box.height) / 2);
    if (radius <= 0) {
        cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
        return;
    }
    double right = box.x + box.width, bottom = box.y + box.height;
    // Without a new sub-path, Cairo would draw a line from the current point to the first arc. The
    // arcs go clockwise from the top right, and Cairo joins them with the straight sides.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, right - radius, box.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, right - radius, bottom - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, box.x + radius, bottom - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, box.x + radius, box.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

Surface makeSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                   &cairo_surface_destroy);
}

void clearSurface(cairo_surface_t* surface) {
    cairo_t* cairo = cairo_create(surface);
    // Painting a transparent colour with the default operator would leave the old pixels as they
    // are; this one erases them.
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo);
    cairo_destroy(cairo);
}

double number(const Json& node, const char* key, double fallback) {
    auto found = node.find(key);
    return found != node.end() && found->is_number() ? found->get<double>() : fallback;
}

bool flag(const Json& node, const char* key) {
    auto found = node.find(key);
    return found != node.end() && found->is_boolean() && found->get<bool>();
}

std::string text(const Json& node, const char* key) {
    auto found = node.find(key);
    return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<Colour> colour(const Json& node, const char* key) {
    // All four values must be numbers and the array exactly that long; three channels without an
    // alpha count as no colour.
    auto parts = numbers<4>(node, key);
    if (!parts) return std::nullopt;
    return Colour{(*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]};
}

std::optional<Rect> rect(const Json& node, const char* key) {
    auto parts = numbers<4>(node, key);
    if (!parts) return std::nullopt;
    return Rect{(*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]};
}

// The order matters, since `at` throws for a missing key.
bool has(const Json& node, const char* key) {
    return node.contains(key) && !node.at(key).is_null();
}

} // namespace sim::paint
