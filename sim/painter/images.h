#pragma once

// Image files as the painter draws them, at the scale their name gives, and the blur behind a
// backdrop view.

#include "sim/painter/paint_basics.h"

#include <optional>
#include <string>

namespace sim::paint {

// An image file and how many of its pixels make a point.
struct Image {
    Surface surface{nullptr, &cairo_surface_destroy};
    double scale = 1;
    double width() const { return cairo_image_surface_get_width(surface.get()) / scale; }
    double height() const { return cairo_image_surface_get_height(surface.get()) / scale; }
};

// The sharpest sibling of an image ("@3x", "@2x") that the screen has the pixels for, as UIKit
// picks it; none when there is no readable PNG file.
std::optional<Image> loadImage(const std::string& hostPath, double screenScale);

// Three box blurs each way, which come close to a Gaussian blur of `radius` pixels. The means of
// premultiplied pixels stay premultiplied.
void blur(cairo_surface_t* surface, int radius);

} // namespace sim::paint
