/*
 * Draws the grid of screens with cairo and writes it out as one PNG. writeContactSheet() sizes the
 * picture from the numbers of rows and columns, paints the column names, then goes through the
 * cells row by row. A cell that ran goes to drawScreen(), which reads its PNG file and fits it
 * into the cell, and gets its verdict underneath. The finished surface is encoded last, into the
 * file that replaceRegularFile() hands to the callback.
 */
#include "sim/painter/contact_sheet.h"

#include "sim/host_files.h"
#include "sim/painter/paint_basics.h"
#include "sim/painter/png_file.h"
#include "sim/painter/text_painting.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

using paint::Colour;
using paint::Rect;

// A cell holds a portrait phone's screen at about a quarter of its pixels, and a turned one.
constexpr double cellWidth = 200, cellHeight = 356, gap = 16, captionHeight = 24;
constexpr double rowLabelWidth = 220, headerHeight = 36;
constexpr Colour background{0.95, 0.95, 0.96, 1}, ink{0.1, 0.1, 0.12, 1},
    passedInk{0.1, 0.5, 0.2, 1}, failedInk{0.8, 0.1, 0.1, 1}, emptyCell{0.85, 0.85, 0.87, 1};

void label(cairo_t* cairo, const std::string& text, const Rect& box, const Colour& colour,
           bool bold, PangoAlignment alignment) {
    paint::TextStyle style;
    style.size = 15;
    style.bold = bold;
    style.colour = colour;
    style.lines = 2;
    style.alignment = alignment;
    paint::paintText(cairo, text, style, box);
}

void drawScreen(cairo_t* cairo, const std::string& file, const Rect& box) {
    // An empty path leaves the pointer null, for which the deleter is not called. A failed read
    // gives a surface in an error state instead of null, so both are tested below.
    paint::Surface screen(file.empty() ? nullptr
                                       : cairo_image_surface_create_from_png(file.c_str()),
                          &cairo_surface_destroy);
    // The sizes are divisors further down, so an image without pixels has to stop here too.
    if (!screen || cairo_surface_status(screen.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(screen.get()) == 0 ||
        cairo_image_surface_get_height(screen.get()) == 0) {
        paint::setColour(cairo, emptyCell);
        cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
        cairo_fill(cairo);
        label(cairo, "no screen", box, ink, false, PANGO_ALIGN_CENTER);
        return;
    }
    double width = cairo_image_surface_get_width(screen.get());
    double height = cairo_image_surface_get_height(screen.get());
    // The smaller ratio keeps the whole screen inside the cell in its own proportions. A 1334 by
    // 750 picture in a 200 by 356 cell gets min(0.150, 0.475), is drawn about 200 by 112, and
    // starts about 122 below the cell's top.
    double scale = std::min(box.width / width, box.height / height);
    double left = box.x + (box.width - width * scale) / 2;
    double top = box.y + (box.height - height * scale) / 2;
    cairo_save(cairo);
    // Moving before scaling keeps `left` and `top` in the sheet's units.
    cairo_translate(cairo, left, top);
    cairo_scale(cairo, scale, scale);
    cairo_set_source_surface(cairo, screen.get(), 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface is the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

} // namespace

void writeContactSheet(const ContactSheet& sheet, const std::string& hostPath) {
    // A sheet without columns is still as wide as one with a single column.
    double columns = static_cast<double>(std::max<std::size_t>(sheet.columns.size(), 1));
    double rows = static_cast<double>(sheet.rows.size());
    // Two columns give 220 + 2 * 216 + 16 = 668 pixels across; one row gives 36 + 396 + 16 = 448
    // down.
    int width = static_cast<int>(rowLabelWidth + columns * (cellWidth + gap) + gap);
    int height = static_cast<int>(headerHeight + rows * (cellHeight + captionHeight + gap) + gap);
    paint::Surface surface = paint::makeSurface(width, height);
    cairo_t* cairo = cairo_create(surface.get());
    paint::setColour(cairo, background);
    cairo_paint(cairo);
    for (std::size_t column = 0; column < sheet.columns.size(); ++column)
        label(cairo, sheet.columns[column],
              {rowLabelWidth + static_cast<double>(column) * (cellWidth + gap), 0, cellWidth,
               headerHeight},
              ink, true, PANGO_ALIGN_CENTER);
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        double top = headerHeight + static_cast<double>(row) * (cellHeight + captionHeight + gap);
        label(cairo, sheet.rows[row], {gap, top, rowLabelWidth - 2 * gap, cellHeight}, ink, true,
              PANGO_ALIGN_LEFT);
        for (std::size_t column = 0; column < sheet.columns.size(); ++column) {
            // `cells` must cover each row and column name: at() raises std::out_of_range where one
            // is lacking.
            const ContactSheet::Cell& cell = sheet.cells.at(row).at(column);
            double left = rowLabelWidth + static_cast<double>(column) * (cellWidth + gap);
            if (!cell.ran) {
                label(cairo, "not in this share", {left, top, cellWidth, cellHeight}, ink, false,
                      PANGO_ALIGN_CENTER);
                continue;
            }
            drawScreen(cairo, cell.picture, {left, top, cellWidth, cellHeight});
            label(cairo, cell.passed ? "ok" : "FAIL",
                  {left, top + cellHeight, cellWidth, captionHeight},
                  cell.passed ? passedInk : failedInk, true, PANGO_ALIGN_CENTER);
        }
    }
    cairo_destroy(cairo);
    // The callback answers with an empty string for success and with the message for a failure, so
    // an encoding error leaves it as text, not as an exception.
    replaceRegularFile(hostPath, [&](std::FILE* file) -> std::string {
        try {
            writePngFile(surface.get(), file);
            return "";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    });
}

} // namespace sim
