/*
 * Draws a picture with cairo and saves it as PNG files at three scales. writePicture calls
 * writeAtScale once for each scale, which makes a fresh surface, runs the picture's draw function
 * and writes the result. The two path and colour helpers are for the draw functions themselves.
 */
#include "canvas.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace assets {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void writeAtScale(const Picture& picture, const std::filesystem::path& file, int scale) {
    // Rounded to whole pixels: 29 points at scale 3 give 87.
    int width = static_cast<int>(std::lround(picture.width * scale));
    int height = static_cast<int>(std::lround(picture.height * scale));
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                    &cairo_surface_destroy);
    {
        // The inner block releases the context before the surface is written out.
        Context cairo(cairo_create(surface.get()), &cairo_destroy);
        // With this scale set, draw functions work in points whatever the size of the file.
        cairo_scale(cairo.get(), scale, scale);
        picture.draw(cairo.get());
        // A cairo context keeps its first error, so one check after drawing covers the calls
        // before it, including a surface that couldn't be created.
        if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot draw " + picture.name + ": " +
                                     cairo_status_to_string(cairo_status(cairo.get())));
    }
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string() + ": " +
                                 cairo_status_to_string(status));
}

} // namespace

void setColour(cairo_t* cairo, const Rgba& colour) {
    cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, colour.alpha);
}

void roundedRectangle(cairo_t* cairo, double x, double y, double width, double height,
                      double radius) {
    // Starts a new sub-path, so no line runs from an earlier current point to the first corner.
    cairo_new_sub_path(cairo);
    // The corners go clockwise from the top right. cairo_arc joins each arc to the one before with
    // a straight line, which makes the sides.
    cairo_arc(cairo, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

void writePicture(const Picture& picture, const std::filesystem::path& folder) {
    writeAtScale(picture, folder / (picture.name + ".png"), 1);
    writeAtScale(picture, folder / (picture.name + "@2x.png"), 2);
    writeAtScale(picture, folder / (picture.name + "@3x.png"), 3);
}

} // namespace assets
