#pragma once

// The switch template bundles: for each surface that shows system toggles, a bundle of 45 × 45
// point glyphs, one for each default switch in its on and its off look, plus a generic glyph for a
// switch the bundle does not know.
//
// A bundle's Info.plist says where everything is:
//   CFBundleIdentifier  text
//   GlyphSize           real: the side of every glyph, in points (45)
//   Glyphs              dictionary: switch identifier → {on: FILE, off: FILE}
//   DefaultGlyph        {on: FILE, off: FILE}, for any other identifier
// Each FILE names the plain picture; its "@2x" and "@3x" siblings lie beside it.

#include "canvas.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assets {

// How a glyph looks in one state: the disc behind it and the mark on it.
struct GlyphLook {
    Rgba disc;
    Rgba mark;
};

struct TemplateBundle {
    std::string name; // the folder name, such as "OrletFSDark.bundle"
    std::string identifier;
    GlyphLook on;
    GlyphLook off;
};

// The four bundles: dark and light alert, the iOS 10 long look, the iOS 9 banner.
const std::vector<TemplateBundle>& templateBundles();

// The switch identifiers the bundles draw, in the default order of the toggle strip.
const std::vector<std::string>& defaultSwitches();

// The white-on-disc mark of a default switch ("airplane-mode", "wifi", "bluetooth",
// "do-not-disturb", "rotation-lock"), drawn around (0, 0) within about ±11 points in the current
// colour; none for another name.
using Mark = void (*)(cairo_t*);
Mark switchMark(const std::string& name);

// Writes the bundle's folder inside `folder`. Raises std::runtime_error on a write failure.
void writeTemplateBundle(const TemplateBundle& bundle, const std::filesystem::path& folder);

} // namespace assets
