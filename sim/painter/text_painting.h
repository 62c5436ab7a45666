#pragma once

// Text as labels, buttons and the home screen set it: Inter, falling back to DejaVu Sans, with the
// bold ranges of an attributed string.

#include "sim/painter/paint_basics.h"

#include <pango/pangocairo.h>
#include <string>

namespace sim::paint {

struct TextStyle {
    double size = 17;
    bool bold = false;
    Colour colour;
    int lines = 1; // 0 for as many as fit
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    bool light = false;
};

// Sets text in `box`, centred vertically as a label centres it. `boldRanges` lists [start, length]
// pairs counted in UTF-16 units.
void paintText(cairo_t* cairo, const std::string& content, const TextStyle& style, const Rect& box,
               const Json& boldRanges = Json());

// How wide one line of `content` is set in `style`, at most `most` points (where it ellipsizes).
double textWidth(cairo_t* cairo, const std::string& content, const TextStyle& style, double most);

} // namespace sim::paint
