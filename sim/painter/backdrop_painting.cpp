// A backdrop view: the screen behind it, blurred, under its style's veil.

#include "sim/painter/images.h"
#include "sim/painter/paint_basics.h"
#include "sim/painter/painter.h"

#include <algorithm>
#include <cmath>

namespace sim::paint {
namespace {

// How a private backdrop style looks: how far it blurs and the veil laid over the blur.
struct BackdropLook {
    double blurRadius;
    Colour veil;
};

BackdropLook backdropLook(int style) {
    switch (style) {
    case 2030: // dark
    case 2:
        return {12, {0.11, 0.11, 0.12, 0.74}};
    case 1:
        return {12, {0.05, 0.05, 0.05, 0.5}};
    default:
        return {12, {0.97, 0.97, 0.97, 0.72}}; // 2010 and the other light styles
    }
}

} // namespace

// the group being drawn laid over it at its alpha.
Surface Painter::whatIsBehind(const PixelBox& box, int shrink) {
    Surface copy =
        makeSurface((box.width + shrink - 1) / shrink, (box.height + shrink - 1) / shrink);
    cairo_t* context = cairo_create(copy.get());
    cairo_scale(context, 1.0 / shrink, 1.0 / shrink);
    cairo_set_source_surface(context, screen_, -box.x, -box.y);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
    cairo_paint(context);
    cairo_surface_t* group = cairo_get_group_target(cairo_);
    if (group != screen_ && !groupAlphas_.empty()) {
        cairo_set_source_surface(context, group, -box.x, -box.y);
        cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(context, groupAlphas_.back());
    }
    cairo_destroy(context);
    return copy;
}

// The device pixels around a rectangle of the current coordinates, grown by `margin` and kept on
// the screen.
PixelBox Painter::pixelsAround(const Rect& box, int margin) const {
    double corners[4][2] = {{box.x, box.y},
                            {box.x + box.width, box.y},
                            {box.x, box.y + box.height},
                            {box.x + box.width, box.y + box.height}};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (auto& corner : corners) {
        cairo_user_to_device(cairo_, &corner[0], &corner[1]);
        left = std::min(left, corner[0]);
        top = std::min(top, corner[1]);
        right = std::max(right, corner[0]);
        bottom = std::max(bottom, corner[1]);
    }
    int screenWidth = cairo_image_surface_get_width(screen_);
    int screenHeight = cairo_image_surface_get_height(screen_);
    auto within = [](double value, int limit) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    int x = within(std::floor(left) - margin, screenWidth);
    int y = within(std::floor(top) - margin, screenHeight);
    return {x, y, within(std::ceil(right) + margin, screenWidth) - x,
            within(std::ceil(bottom) + margin, screenHeight) - y};
}

// The blur is made at a quarter of the screen's pixels: once blurred, the lost detail cannot show.
void Painter::paintBackdrop(const Json& node, const Rect& bounds) {
    constexpr int shrink = 4;
    BackdropLook look = backdropLook(static_cast<int>(number(node, "style", 2010)));
    int margin = static_cast<int>(std::ceil(2 * look.blurRadius * state_.scale));
    PixelBox pixels = pixelsAround(bounds, margin);
    if (pixels.width > 0 && pixels.height > 0) {
        Surface behind = whatIsBehind(pixels, shrink);
        blur(behind.get(), margin / 2 / shrink);
        cairo_save(cairo_);
        cairo_rectangle(cairo_, bounds.x, bounds.y, bounds.width, bounds.height);
        cairo_clip(cairo_);
        cairo_identity_matrix(cairo_);
        cairo_translate(cairo_, pixels.x, pixels.y);
        cairo_scale(cairo_, shrink, shrink);
        cairo_set_source_surface(cairo_, behind.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
        cairo_paint(cairo_);
        cairo_restore(cairo_);
    }
    cairo_rectangle(cairo_, bounds.x, bounds.y, bounds.width, bounds.height);
    setColour(cairo_, look.veil);
    cairo_fill(cairo_);
}

} // namespace sim::paint
