#pragma once

// A picture drawn in points and written as PNG at one or more scales, so the same drawing gives the
// plain file and its "@2x" and "@3x" siblings.

#include <cairo.h>
#include <filesystem>
#include <functional>
#include <string>

namespace assets {

struct Rgba {
    double red, green, blue, alpha = 1;
};

// A drawing in points inside a box of `width` × `height` points.
struct Picture {
    std::string name; // the file name without ".png"
    double width;
    double height;
    std::function<void(cairo_t*)> draw;
};

void setColour(cairo_t* cairo, const Rgba& colour);
void roundedRectangle(cairo_t* cairo, double x, double y, double width, double height,
                      double radius);

// Writes FOLDER/NAME.png at scale 1, FOLDER/NAME@2x.png at scale 2 and FOLDER/NAME@3x.png at
// scale 3. Raises std::runtime_error when a file cannot be written.
void writePicture(const Picture& picture, const std::filesystem::path& folder);

} // namespace assets
