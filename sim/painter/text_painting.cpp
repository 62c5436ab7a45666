/*
 * Lays out and draws text with Pango on a Cairo context, and measures how wide a single line of it
 * would be. Painting and measuring share one layout builder, so both use the same fonts, size,
 * weight and ellipsis. Bold ranges arrive counted in UTF-16 units and are converted to the UTF-8
 * byte offsets Pango expects. No state is kept between calls: each builds its own layout and frees
 * it on return.
 */
#include "sim/painter/text_painting.h"

#include <algorithm>

namespace sim::paint {
namespace {

constexpr const char* fontFamilies = "Inter,DejaVu Sans";

// The byte offset in UTF-8 `text` of a position counted in UTF-16 units, as attributed ranges
// count; a position past the end answers the end.
std::size_t byteOffsetOfUtf16(const std::string& text, double units) {
    std::size_t byte = 0;
    double counted = 0;
    while (byte < text.size() && counted < units) {
        auto lead = static_cast<unsigned char>(text[byte]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A four-byte character is a surrogate pair in UTF-16, so it counts two. In "é😀a",
        // position 3 gives byte 6 (2 + 4); position 2, inside the pair, also gives 6, never
        // splitting the character.
        counted += length == 4 ? 2 : 1;
        // The clamp keeps a sequence cut short at the end from pointing past the text.
        byte = std::min(text.size(), byte + length);
    }
    return byte;
}

using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

Layout makeLayout(cairo_t* cairo, const std::string& content, const TextStyle& style, double width,
                  const Json& boldRanges) {
    Layout layout(pango_cairo_create_layout(cairo), &g_object_unref);
    PangoFontDescription* font = pango_font_description_from_string(fontFamilies);
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold    ? PANGO_WEIGHT_BOLD
                                            : style.light ? PANGO_WEIGHT_LIGHT
                                                          : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), content.c_str(), static_cast<int>(content.size()));
    // Pango takes a negative width as no limit at all, hence the floor at zero.
    pango_layout_set_width(layout.get(), static_cast<int>(std::max(0.0, width) * PANGO_SCALE));
    pango_layout_set_alignment(layout.get(), style.alignment);
    if (style.lines == 1) {
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    } else {
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        if (style.lines > 1) {
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
            // A negative height is a count of lines per paragraph, not a distance. With `lines` at
            // 0 or below none is set and the text wraps freely.
            pango_layout_set_height(layout.get(), -style.lines);
        }
    }
    if (boldRanges.is_array() && !boldRanges.empty()) {
        PangoAttrList* attributes = pango_attr_list_new();
        for (const Json& range : boldRanges) {
            if (!range.is_array() || range.size() != 2 || !range[0].is_number() ||
                !range[1].is_number())
                continue;
            double start = range[0].get<double>(), length = range[1].get<double>();
            // Written as a negation so that a NaN is skipped too.
            if (!(start >= 0 && length > 0)) continue;
            PangoAttribute* weight = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
            weight->start_index = static_cast<guint>(byteOffsetOfUtf16(content, start));
            weight->end_index = static_cast<guint>(byteOffsetOfUtf16(content, start + length));
            // The list takes ownership of the attribute, so only the list is released below.
            pango_attr_list_insert(attributes, weight);
        }
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

} // namespace

void paintText(cairo_t* cairo, const std::string& content, const TextStyle& style, const Rect& box,
               const Json& boldRanges) {
    if (content.empty() || box.width <= 0) return;
    Layout layout = makeLayout(cairo, content, style, box.width, boldRanges);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    double height = static_cast<double>(logical.height) / PANGO_SCALE;
    cairo_save(cairo);
    // Centres the text vertically: 18 high in a box of 40, it starts 11 down. Taller text
    // overflows equally above and below.
    cairo_move_to(cairo, box.x, box.y + (box.height - height) / 2);
    setColour(cairo, style.colour);
    pango_cairo_show_layout(cairo, layout.get());
    cairo_restore(cairo);
}

double textWidth(cairo_t* cairo, const std::string& content, const TextStyle& style, double most) {
    if (content.empty() || most <= 0) return 0;
    TextStyle line = style;
    line.lines = 1;
    line.alignment = PANGO_ALIGN_LEFT;
    Layout layout = makeLayout(cairo, content, line, most, Json());
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    // An ellipsis alone can be wider than a very narrow limit, so the result is capped.
    return std::min(most, static_cast<double>(logical.width) / PANGO_SCALE);
}

} // namespace sim::paint
