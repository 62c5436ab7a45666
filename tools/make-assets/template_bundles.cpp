/*
 * Draws the switch glyphs with cairo and writes them out as bundles, each a folder of pictures
 * with an Info.plist that names them. One table, switchGlyphs, ties a switch's short name to its
 * file name and drawing function, and the mark lookup, the identifier list and the bundle writer
 * all read it, so they stay in step. To write a bundle, its folder is made first, then each glyph
 * is drawn in its on and off look while its plist entry is collected, and the plist follows last.
 * The marks set no colour of their own choosing: the caller sets the source and moves the origin
 * to the centre first.
 */
#include "template_bundles.h"

#include "platform/foundation/plist.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace assets {
namespace {

// The one size behind both the picture dimensions and the GlyphSize entry in the plist, so the two
// cannot disagree.
constexpr double glyphSize = 45;
constexpr const char* switchPrefix = "com.a3tweaks.switch.";

// Marks are drawn around (0, 0) inside a box of about ±11 points, in the current colour.

void markAirplane(cairo_t* cairo) {
    static const double outline[][2] = {
        {0, -11},  {1.6, -9},  {1.6, -3},   {10, 2},  {10, 4},      {1.6, 1},
        {1.6, 7},  {4.5, 9.2}, {4.5, 10.8}, {0, 9.5}, {-4.5, 10.8}, {-4.5, 9.2},
        {-1.6, 7}, {-1.6, 1},  {-10, 4},    {-10, 2}, {-1.6, -3},   {-1.6, -9},
    };
    cairo_save(cairo);
    // The outline points straight up and is turned 45° clockwise, since y grows downwards: the
    // nose at (0, -11) lands near (7.8, -7.8), up and to the right.
    cairo_rotate(cairo, M_PI / 4);
    cairo_move_to(cairo, outline[0][0], outline[0][1]);
    for (const auto& point : outline)
        cairo_line_to(cairo, point[0], point[1]);
    cairo_close_path(cairo);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void markWifi(cairo_t* cairo) {
    // The dot and the three arcs share the centre (0, 6). The arcs run from -135° to -45°, so
    // their tops lie at y = 1, -3 and -7.
    cairo_arc(cairo, 0, 6, 1.9, 0, 2 * M_PI);
    cairo_fill(cairo);
    cairo_set_line_width(cairo, 2.2);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    for (double radius : {5.0, 9.0, 13.0}) {
        // Without a new sub-path cairo_arc would join the end of the previous arc to the start of
        // this one with a straight line.
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, 0, 6, radius, -3 * M_PI / 4, -M_PI / 4);
    }
    cairo_stroke(cairo);
}

void markBluetooth(cairo_t* cairo) {
    // The whole rune is one unbroken line of six points, so a single stroke gives it round joins
    // at the corners and no overlap of separate strokes.
    cairo_move_to(cairo, -5, -5);
    cairo_line_to(cairo, 5, 5);
    cairo_line_to(cairo, 0, 10);
    cairo_line_to(cairo, 0, -10);
    cairo_line_to(cairo, 5, -5);
    cairo_line_to(cairo, -5, 5);
    cairo_set_line_width(cairo, 2);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cairo);
}

void markMoon(cairo_t* cairo) {
    cairo_pattern_t* ink = cairo_get_source(cairo);
    // cairo_get_source lends the pattern without handing over ownership. The extra reference keeps
    // it alive while the source is changed below, and the last destroy gives it back.
    cairo_pattern_reference(ink);
    // The crescent is cut in a group because the CLEAR operator would otherwise erase the disc
    // already painted behind the mark. Black serves only as opacity there: the mask then lays the
    // caller's own ink through the shape.
    cairo_push_group(cairo);
    cairo_arc(cairo, 0, 0, 9, 0, 2 * M_PI);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_fill(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cairo, 5, -4, 7.5, 0, 2 * M_PI);
    cairo_fill(cairo);
    // Popping the group also restores the state saved by the push, so the CLEAR operator does not
    // reach the mask call.
    cairo_pattern_t* crescent = cairo_pop_group(cairo);
    cairo_set_source(cairo, ink);
    cairo_mask(cairo, crescent);
    cairo_pattern_destroy(crescent);
    cairo_pattern_destroy(ink);
}

void markRotationLock(cairo_t* cairo) {
    roundedRectangle(cairo, -4.5, -1.5, 9, 7, 1.2);
    cairo_fill(cairo);
    cairo_set_line_width(cairo, 1.8);
    cairo_arc(cairo, 0, -2, 2.8, M_PI, 2 * M_PI);
    cairo_stroke(cairo);
    cairo_set_line_width(cairo, 2);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    // The ring leaves a gap of 1 radian centred on the top: it starts 0.5 radian past the top and
    // stops 0.5 radian short of it. The arrow's corner sits on that end, near (-5.0, -9.2).
    double start = -M_PI / 2 + 0.5;
    double end = start + 2 * M_PI - 1.0;
    cairo_arc(cairo, 0, 0, 10.5, start, end);
    cairo_stroke(cairo);
    double tipX = 10.5 * std::cos(end), tipY = 10.5 * std::sin(end);
    cairo_move_to(cairo, tipX + 3.5, tipY - 0.5);
    cairo_line_to(cairo, tipX, tipY);
    cairo_line_to(cairo, tipX + 1, tipY + 3.5);
    cairo_stroke(cairo);
}

void markPower(cairo_t* cairo) {
    cairo_set_line_width(cairo, 2.2);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    // The ring is open for 0.6 radian on either side of the top, which leaves room for the upright
    // bar from y = -9 to 0.
    cairo_arc(cairo, 0, 1, 8, -M_PI / 2 + 0.6, 3 * M_PI / 2 - 0.6);
    cairo_stroke(cairo);
    cairo_move_to(cairo, 0, -9);
    cairo_line_to(cairo, 0, 0);
    cairo_stroke(cairo);
}

struct Glyph {
    std::string file; // the glyph's base name
    Mark mark;
};

// The order of the entries is the order defaultSwitches reports. The first text is the lookup key
// and the tail of the switch identifier; the one inside Glyph only names the picture files.
const std::vector<std::pair<std::string, Glyph>>& switchGlyphs() {
    static const std::vector<std::pair<std::string, Glyph>> glyphs = {
        {"airplane-mode", {"airplane-mode", &markAirplane}},
        {"wifi", {"wifi", &markWifi}},
        {"bluetooth", {"bluetooth", &markBluetooth}},
        {"do-not-disturb", {"do-not-disturb", &markMoon}},
        {"rotation-lock", {"rotation-lock", &markRotationLock}},
    };
    return glyphs;
}

// Kept out of the table, so switchMark finds nothing for "default" and the identifier list does
// not hold it.
const Glyph defaultGlyph{"default", &markPower};

} // namespace

Mark switchMark(const std::string& name) {
    for (const auto& [switchName, glyph] : switchGlyphs())
        if (switchName == name) return glyph.mark;
    return nullptr;
}

namespace {

Picture glyphPicture(const Glyph& glyph, const GlyphLook& look, const char* state) {
    return {glyph.file + "-" + state, glyphSize, glyphSize,
            [look, mark = glyph.mark](cairo_t* cairo) {
                setColour(cairo, look.disc);
                cairo_arc(cairo, glyphSize / 2, glyphSize / 2, glyphSize / 2 - 1.5, 0, 2 * M_PI);
                cairo_fill(cairo);
                // The disc is drawn in picture coordinates, centre (22.5, 22.5) and radius 21.
                // Only then does the origin move to the centre, where the marks expect it.
                cairo_translate(cairo, glyphSize / 2, glyphSize / 2);
                setColour(cairo, look.mark);
                mark(cairo);
            }};
}

// Draws both looks of a glyph and answers its Info.plist entry.
foundation::Value writeGlyph(const Glyph& glyph, const TemplateBundle& bundle,
                             const std::filesystem::path& folder) {
    foundation::Dictionary entry;
    for (auto [state, look] : {std::pair{"on", bundle.on}, std::pair{"off", bundle.off}}) {
        Picture picture = glyphPicture(glyph, look, state);
        writePicture(picture, folder);
        // The entry holds the plain name only, such as "wifi-on.png", relative to the bundle's
        // folder.
        entry.insert_or_assign(state, foundation::Value(picture.name + ".png"));
    }
    return foundation::Value(entry);
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream output(file, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open also fails the write, so this one test covers both cases.
    if (!output) throw std::runtime_error("cannot write " + file.string());
}

} // namespace

const std::vector<TemplateBundle>& templateBundles() {
    // Each bundle below gives its on look and then its off look, each as disc and then mark. The
    // off discs have an alpha of 0.18 or less, so the surface behind shows through them.
    const Rgba white{1, 1, 1, 1}, black{0, 0, 0, 1}, blue{0, 0.48, 1, 1};
    static const std::vector<TemplateBundle> bundles = {
        {"OrletFSDark.bundle", "com.brennix.OrletFSDark", {white, black}, {{1, 1, 1, 0.18}, white}},
        {"OrletFSLight.bundle", "com.brennix.OrletFSLight", {blue, white}, {{0, 0, 0, 0.1}, black}},
        {"OrletFSNC10.bundle",
         "com.brennix.OrletFSNC10",
         {blue, white},
         {{0, 0, 0, 0.08}, {0.25, 0.25, 0.25, 1}}},
        {"OrletFSNC.bundle", "com.brennix.OrletFSNC", {white, black}, {{1, 1, 1, 0.15}, white}},
    };
    return bundles;
}

const std::vector<std::string>& defaultSwitches() {
    // Built once, on the first call, from the same table the bundles are drawn from: "wifi"
    // becomes "com.a3tweaks.switch.wifi".
    static const std::vector<std::string> identifiers = [] {
        std::vector<std::string> names;
        for (const auto& [name, glyph] : switchGlyphs())
            names.push_back(switchPrefix + name);
        return names;
    }();
    return identifiers;
}

void writeTemplateBundle(const TemplateBundle& bundle, const std::filesystem::path& folder) {
    std::filesystem::path bundleFolder = folder / bundle.name;
    // This comes before any glyph is written, as the pictures and the plist go straight into this
    // folder. A folder that already exists is no error.
    std::filesystem::create_directories(bundleFolder);
    foundation::Dictionary glyphs;
    for (const auto& [name, glyph] : switchGlyphs())
        glyphs.insert_or_assign(switchPrefix + name, writeGlyph(glyph, bundle, bundleFolder));
    foundation::Dictionary info{
        {"CFBundleIdentifier", foundation::Value(bundle.identifier)},
        {"GlyphSize", foundation::Value(glyphSize)},
        {"Glyphs", foundation::Value(glyphs)},
        {"DefaultGlyph", writeGlyph(defaultGlyph, bundle, bundleFolder)},
    };
    writeFile(
        bundleFolder / "Info.plist",
        foundation::serializePropertyList(foundation::Value(info), foundation::PlistFormat::Xml));
}

} // namespace assets
