// A view and its children: placement, alpha groups, clipping, background, and the content of
// each kind of view.

#include "platform/foundation/plist.h"
#include "platform/frameworks/services/flipswitch.h"
#include "sim/painter/paint_basics.h"
#include "sim/painter/painter.h"
#include "sim/painter/text_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace sim::paint {
namespace {

// A label's alignment as NSTextAlignment numbers it (natural and justified read as left), or by
// name.
PangoAlignment alignmentOf(const Json& node) {
    // A missing key, an unknown name or a value of another type also reads as left.
    auto alignment = node.find("alignment");
    if (alignment == node.end()) return PANGO_ALIGN_LEFT;
    if (alignment->is_number()) {
        double value = alignment->get<double>();
        return value == 1 ? PANGO_ALIGN_CENTER : value == 2 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    }
    std::string name = alignment->is_string() ? alignment->get<std::string>() : "";
    return name == "center"  ? PANGO_ALIGN_CENTER
           : name == "right" ? PANGO_ALIGN_RIGHT
                             : PANGO_ALIGN_LEFT;
}

// Whether a view draws nothing but its background: no content (what paintContent() draws from),
// no border and no children.
bool drawsOnlyItsBackground(const Json& node) {
    for (const char* key :
         {"style", "switch", "isOn", "minimum", "state", "title", "titleColor", "text", "image"})
        if (node.contains(key)) return false;
    if (number(node, "borderWidth", 0) > 0 || number(node, "cornerRadius", 0) > 0) return false;
    auto children = node.find("children");
    return children == node.end() || !children->is_array() || children->empty();
}

bool onPixelEdge(double value) {
    return std::abs(value - std::round(value)) < 1e-9;
}

// The device pixels a rectangle of the current coordinates covers wholly, when its edges lie on
// pixel edges under a transform that only scales and moves, and the clip is whole pixels too:
// then nothing is drawn in part of a pixel.
std::optional<cairo_rectangle_t> wholePixels(cairo_t* cairo, const Rect& box) {
    cairo_matrix_t m;
    cairo_get_matrix(cairo, &m);
    if (m.xy != 0 || m.yx != 0) return std::nullopt;
    double left = m.xx * box.x + m.x0, right = m.xx * (box.x + box.width) + m.x0;
    double top = m.yy * box.y + m.y0, bottom = m.yy * (box.y + box.height) + m.y0;
    if (!onPixelEdge(left) || !onPixelEdge(right) || !onPixelEdge(top) || !onPixelEdge(bottom))
        return std::nullopt;
    // Cairo lists the clip as rectangles only while it is a region of whole pixels.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cairo);
    bool whole = clip->status == CAIRO_STATUS_SUCCESS;
    cairo_rectangle_list_destroy(clip);
    if (!whole) return std::nullopt;
    return cairo_rectangle_t{std::round(std::min(left, right)), std::round(std::min(top, bottom)),
                             std::round(std::abs(right - left)),
                             std::round(std::abs(bottom - top))};
}

// The pixel a solid colour becomes when Cairo fills with it, laid at `alpha` over a cleared pixel
// (premultiplied 0xAARRGGBB).
std::uint32_t pixelOf(const Colour& colour, double alpha) {
    Surface filled = makeSurface(1, 1), laid = makeSurface(1, 1);
    cairo_t* cairo = cairo_create(filled.get());
    setColour(cairo, colour);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo = cairo_create(laid.get());
    cairo_set_source_surface(cairo, filled.get(), 0, 0);
    cairo_paint_with_alpha(cairo, alpha);
    cairo_destroy(cairo);
    cairo_surface_flush(laid.get());
    std::uint32_t pixel;
    std::memcpy(&pixel, cairo_image_surface_get_data(laid.get()), sizeof pixel);
    return pixel;
}

} // namespace

// A view that only fills whole pixels with its background colour, at an alpha, is laid at once.
// Its group would hold the colour's pixel over every pixel it covers, laid over the screen at the
// alpha: the pixel at the alpha, then that over the screen's pixel. So the pixel at the alpha is
// made once, as the group would make it, and laid over the screen as a colour (whose 8-bit
// components Cairo keeps exactly): the same values without a group the size of the clip cleared,
// filled and laid in three passes. A dimming view over the whole screen is the common case.
bool Painter::paintBackgroundAtAlpha(const Json& node, const Rect& bounds, double alpha) {
    if (!drawsOnlyItsBackground(node)) return false;
    std::optional<Colour> background = colour(node, "background");
    if (!background || !(background->alpha > 0)) return true; // nothing to draw
    std::optional<cairo_rectangle_t> pixels =
        wholePixels(cairo_, {0, 0, bounds.width, bounds.height});
    if (!pixels) return false;
    std::uint32_t laid = pixelOf(*background, alpha);
    std::uint32_t laidAlpha = laid >> 24;
    if (laidAlpha == 0) return true; // over the screen, nothing changes
    auto component = [&](int shift) {
        return static_cast<double>((laid >> shift) & 0xFF) / static_cast<double>(laidAlpha);
    };
    cairo_save(cairo_);
    cairo_identity_matrix(cairo_);
    cairo_rectangle(cairo_, pixels->x, pixels->y, pixels->width, pixels->height);
    cairo_clip(cairo_);
    cairo_set_source_rgba(cairo_, component(16), component(8), component(0),
                          static_cast<double>(laidAlpha) / 255);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
    return true;
}

void Painter::paintView(const Json& node, const Colour& inheritedTint) {
    if (!node.is_object() || flag(node, "hidden")) return;
    double alpha = std::clamp(number(node, "alpha", 1), 0.0, 1.0);
    if (alpha < 0.01) return; // what UIKit treats as not there
    Rect frame = rect(node, "frame").value_or(Rect{});
    Rect bounds = rect(node, "bounds").value_or(Rect{0, 0, frame.width, frame.height});
    Colour tint = colour(node, "tint").value_or(inheritedTint);

    cairo_save(cairo_);
    if (!placeView(node, frame)) {
        cairo_restore(cairo_);
        return;
    }
    bool grouped = alpha < 1;
    if (grouped && paintBackgroundAtAlpha(node, bounds, alpha)) {
        cairo_restore(cairo_);
        return;
    }
    if (grouped) {
        cairo_push_group(cairo_);
        groupAlphas_.push_back(alpha);
    }
    Rect local{0, 0, bounds.width, bounds.height};
    double radius = number(node, "cornerRadius", 0);
    if (flag(node, "clips")) {
        roundedRectangle(cairo_, local, radius);
        cairo_clip(cairo_);
    }
    if (auto background = colour(node, "background"); background && background->alpha > 0) {
        roundedRectangle(cairo_, local, radius);
        setColour(cairo_, *background);
        cairo_fill(cairo_);
    }
    paintContent(node, local, tint);

    // Children sit in the bounds' coordinates: a scroll view's offset moves them.
    double originX = bounds.x, originY = bounds.y;
    if (auto offset = numbers<2>(node, "contentOffset"); offset && originX == 0 && originY == 0) {
        originX = (*offset)[0];
        originY = (*offset)[1];
    }
    cairo_save(cairo_);
    cairo_translate(cairo_, -originX, -originY);
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (const Json& child : *children)
            paintView(child, tint);
    cairo_restore(cairo_);
    // An outline drawn by the surface itself, over its children (no view of UIKit's has one).
    double borderWidth = number(node, "borderWidth", 0);
    if (auto border = colour(node, "borderColor"); border && borderWidth > 0) {
        double inset = borderWidth / 2;
        roundedRectangle(cairo_,
                         {inset, inset, local.width - borderWidth, local.height - borderWidth},
                         std::max(0.0, radius - inset));
        setColour(cairo_, *border);
        cairo_set_line_width(cairo_, borderWidth);
        cairo_stroke(cairo_);
    }

    if (grouped) {
        groupAlphas_.pop_back();
        cairo_pop_group_to_source(cairo_);
        cairo_paint_with_alpha(cairo_, alpha);
    }
    cairo_restore(cairo_);
}

// Moves the origin to the view's top-left corner: its centre, its transform about the centre.
// Answers false for a transform that flattens the view to nothing, which leaves nothing to draw.
bool Painter::placeView(const Json& node, const Rect& frame) {
    // The steps below apply to a point in reverse: half the size is taken off first, then the
    // transform runs, then the centre is added. That makes a rotation turn about the centre.
    // Without a transform, a view 100 by 40 with its centre at (60, 30) has its corner at (10,
    // 10).
    Rect bounds = rect(node, "bounds").value_or(Rect{0, 0, frame.width, frame.height});
    auto center =
        numbers<2>(node, "center")
            .value_or(std::array<double, 2>{frame.x + frame.width / 2, frame.y + frame.height / 2});
    cairo_translate(cairo_, center[0], center[1]);
    if (auto t = numbers<6>(node, "transform")) {
        // The determinant is 0 when a scale is 0. Cairo refuses such a matrix and puts the context
        // in an error state that stops all later drawing, so it is caught here. The negated
        // comparison catches NaN too.
        if (!(std::abs((*t)[0] * (*t)[3] - (*t)[1] * (*t)[2]) > 1e-12)) return false;
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, (*t)[0], (*t)[1], (*t)[2], (*t)[3], (*t)[4], (*t)[5]);
        cairo_transform(cairo_, &matrix);
    }
    cairo_translate(cairo_, -bounds.width / 2, -bounds.height / 2);
    return true;
}

// The first kind whose keys match draws the node, so the order of the tests matters. A toggle that
// paintToggle declines goes on to the later tests, and a button is tested before the plain image
// because it may carry an image as well. A node that matches nothing has just its background,
// children and border.
void Painter::paintContent(const Json& node, const Rect& bounds, const Colour& tint) {
    if (has(node, "style")) return paintBackdrop(node, bounds);
    if (node.contains("switch") && paintToggle(node, bounds)) return;
    if (node.contains("isOn")) return paintSwitch(node, bounds);
    if (has(node, "minimum") && has(node, "maximum")) return paintSlider(node, bounds, tint);
    if (node.contains("state") && node.contains("color")) return paintChevron(node, bounds, tint);
    if (node.contains("title") || node.contains("titleColor"))
        return paintButton(node, bounds, tint);
    if (node.contains("text")) return paintLabel(node, bounds);
    if (std::string file = text(node, "image"); !file.empty())
        if (const Image* picture = image(file))
            paintImage(*picture, bounds,
                       flag(node, "template") ? std::optional<Colour>(tint) : std::nullopt);
}

// A copy, `shrink` times smaller, of the screen so far under a rectangle of device pixels, with
void Painter::paintLabel(const Json& node, const Rect& bounds) {
    TextStyle style;
    style.size = number(node, "fontSize", 17);
    style.bold = flag(node, "fontBold");
    style.colour = colour(node, "textColor").value_or(Colour{0, 0, 0, 1});
    // Without the key a label keeps to one line that ends in an ellipsis; 0 wraps with no limit.
    style.lines = static_cast<int>(number(node, "lines", 1));
    style.alignment = alignmentOf(node);
    // Here "bold" holds the ranges, while "fontBold" above sets the whole text. A missing key
    // gives a null value, which makeLayout passes over.
    paintText(cairo_, text(node, "text"), style, bounds, node.value("bold", Json()));
}

// The image keeps its natural size in the middle of the button, where paintContent stretches a
// plain image to the bounds. The title is then set over it, also centred, and an empty title draws
// nothing.
void Painter::paintButton(const Json& node, const Rect& bounds, const Colour& tint) {
    if (std::string file = text(node, "image"); !file.empty())
        if (const Image* picture = image(file)) {
            // A 24 by 24 image in a 44 by 44 button sits at (10, 10); one larger than the button
            // gets a negative corner and hangs over evenly.
            Rect natural{(bounds.width - picture->width()) / 2,
                         (bounds.height - picture->height()) / 2, picture->width(),
                         picture->height()};
            paintImage(*picture, natural,
                       flag(node, "template") ? std::optional<Colour>(tint) : std::nullopt);
        }
    TextStyle style;
    style.size = number(node, "fontSize", 15);
    style.bold = flag(node, "fontBold");
    style.colour = colour(node, "titleColor").value_or(white);
    style.alignment = PANGO_ALIGN_CENTER;
    paintText(cairo_, text(node, "title"), style, bounds);
}

void Painter::paintSlider(const Json& node, const Rect& bounds, const Colour& tint) {
    double minimum = number(node, "minimum", 0), maximum = number(node, "maximum", 1);
    // An empty or reversed range puts the thumb at the start instead of dividing by zero or a
    // negative span.
    double fraction =
        maximum > minimum
            ? std::clamp((number(node, "value", 0) - minimum) / (maximum - minimum), 0.0, 1.0)
            : 0;
    const double thumb = 14, track = 2;
    double middle = bounds.height / 2;
    // The thumb's centre keeps one radius, 14, from either end. On a slider 200 wide the travel is
    // 172, so a value of 0.25 between 0 and 1 puts the centre at 14 + 43 = 57. Under 28 wide there
    // is no travel and it stays at 14.
    double travel = std::max(0.0, bounds.width - 2 * thumb);
    double thumbX = thumb + travel * fraction;
    roundedRectangle(cairo_, {0, middle - track / 2, bounds.width, track}, track / 2);
    setColour(cairo_, colour(node, "maximumTint").value_or(Colour{0.72, 0.72, 0.72, 1}));
    cairo_fill(cairo_);
    roundedRectangle(cairo_, {0, middle - track / 2, thumbX, track}, track / 2);
    setColour(cairo_, colour(node, "minimumTint").value_or(tint));
    cairo_fill(cairo_);
    // The shadow is the same disc one point lower, drawn first so that just its lower edge shows
    // past the thumb.
    cairo_arc(cairo_, thumbX, middle + 1, thumb, 0, 2 * M_PI);
    setColour(cairo_, {0, 0, 0, 0.15});
    cairo_fill(cairo_);
    cairo_arc(cairo_, thumbX, middle, thumb, 0, 2 * M_PI);
    setColour(cairo_, white);
    cairo_fill(cairo_);
}

// The grabber: a flat bar in state 0, a chevron bent downwards in state 1.
void Painter::paintChevron(const Json& node, const Rect& bounds, const Colour& tint) {
    // Half the bend is taken off the middle to keep the chevron centred in height. At a height of
    // 10 in state 1, bend and line are both 3: the ends sit at 3.5 and the tip at 6.5.
    double bend = number(node, "state", 0) >= 1 ? bounds.height * 0.3 : 0;
    double line = std::max(1.0, bounds.height * 0.3);
    double middle = bounds.height / 2 - bend / 2;
    // Round caps reach half the line's width beyond the ends, so the ends start that far inside
    // the bounds.
    cairo_move_to(cairo_, line / 2, middle);
    cairo_line_to(cairo_, bounds.width / 2, middle + bend);
    cairo_line_to(cairo_, bounds.width - line / 2, middle);
    cairo_set_line_width(cairo_, line);
    cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_ROUND);
    setColour(cairo_, colour(node, "color").value_or(tint));
    cairo_stroke(cairo_);
}

// A switch toggle draws its template bundle's glyph for its state; false when the bundle has none
// (the node is then drawn as the button it is).
// An on/off switch: a rounded track, green when on (or its on tint), grey-rimmed white when off,
// and the white knob at the end it is switched to; faded while it is not enabled.
void Painter::paintSwitch(const Json& node, const Rect& bounds) {
    bool on = flag(node, "isOn");
    double radius = bounds.height / 2;
    // Track and knob are gathered in a group so that a disabled switch fades as one picture,
    // without the track showing through the knob.
    cairo_push_group(cairo_);
    roundedRectangle(cairo_, bounds, radius);
    setColour(cairo_, on ? colour(node, "onTint").value_or(Colour{0.3, 0.85, 0.39, 1})
                         : Colour{0.9, 0.9, 0.92, 1});
    cairo_fill(cairo_);
    if (!on) {
        // The white shape is 1.5 smaller on each side and in its radius, which leaves a rim of the
        // grey below with even corners.
        roundedRectangle(cairo_, {1.5, 1.5, bounds.width - 3, bounds.height - 3}, radius - 1.5);
        setColour(cairo_, white);
        cairo_fill(cairo_);
    }
    double knob = radius - 1.5;
    // For a switch 51 by 31 the radius is 15.5 and the knob's 14, with its centre at 15.5 when off
    // and 35.5 when on.
    double centreX = on ? bounds.width - radius : radius;
    cairo_arc(cairo_, centreX, radius + 1, knob, 0, 2 * M_PI);
    setColour(cairo_, {0, 0, 0, 0.12});
    cairo_fill(cairo_);
    cairo_arc(cairo_, centreX, radius, knob, 0, 2 * M_PI);
    setColour(cairo_, white);
    cairo_fill(cairo_);
    cairo_pop_group_to_source(cairo_);
    // A node that does not say whether it is enabled is drawn at full strength.
    cairo_paint_with_alpha(cairo_, !node.contains("enabled") || flag(node, "enabled") ? 1 : 0.5);
}

// Answers false before anything is drawn when a step gives no picture: no bundle, no way to find
// host files, no property list, no glyph or no image. paintContent can therefore go on to draw the
// node another way.
bool Painter::paintToggle(const Json& node, const Rect& bounds) {
    std::string bundle = text(node, "bundle");
    if (bundle.empty() || !state_.hostPath) return false;
    std::optional<foundation::Value> info =
        foundation::readPropertyList(state_.hostPath(bundle) + "/Info.plist");
    if (!info) return false;
    std::string glyph =
        frameworks::switchGlyph(*info, bundle, text(node, "switch"), flag(node, "on"));
    const Image* picture = glyph.empty() ? nullptr : image(glyph);
    if (!picture) return false;
    // No tint is passed, so the glyph keeps its own colours.
    paintImage(*picture, bounds, std::nullopt);
    return true;
}

// Stretches the picture to fill the box, whatever its proportions. With a template tint just the
// picture's alpha counts: it is the mask through which the tint is painted.
void Painter::paintImage(const Image& picture, const Rect& box,
                         std::optional<Colour> templateTint) {
    if (picture.width() <= 0 || picture.height() <= 0) return;
    cairo_save(cairo_);
    cairo_translate(cairo_, box.x, box.y);
    // The surface is measured in pixels and width() in points, so both the size and the picture's
    // scale are divided out. A surface 60 pixels wide at scale 2 is 30 points wide, and a box of
    // 60 gives 60 / 30 / 2 = 1 unit a pixel.
    cairo_scale(cairo_, box.width / picture.width() / picture.scale,
                box.height / picture.height() / picture.scale);
    if (templateTint) {
        setColour(cairo_, *templateTint);
        cairo_mask_surface(cairo_, picture.surface.get(), 0, 0);
    } else {
        cairo_set_source_surface(cairo_, picture.surface.get(), 0, 0);
        // The filter belongs to the source pattern, which the line above has just replaced, so it
        // has to be set after it.
        cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_GOOD);
        cairo_paint(cairo_);
    }
    cairo_restore(cairo_);
}

// Loads an image the first time its path is asked for. A failure is stored too, as an empty entry,
// so a missing file is not looked for again each time a view names it. The pointer leads into the
// cache, which keeps ownership.
const Image* Painter::image(const std::string& devicePath) {
    auto cached = images_.find(devicePath);
    if (cached == images_.end()) {
        std::optional<Image> loaded;
        if (state_.hostPath) {
            try {
                loaded = loadImage(state_.hostPath(devicePath), state_.scale);
            } catch (const std::exception&) {
                // A path the device cannot resolve shows as a missing image.
            }
        }
        cached = images_.emplace(devicePath, std::move(loaded)).first;
    }
    return cached->second ? &*cached->second : nullptr;
}

} // namespace sim::paint
