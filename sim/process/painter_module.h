#pragma once

// Pictures are painted by a module of their own, orlet-painter.so beside the program: Cairo, Pango
// and the font, image and X libraries they bring load into a process when it first takes a
// screenshot, not on every start of every process.

#include "sim/painter/screen.h"

#include <string>

namespace sim {

struct PictureSize {
    int width = 0; // pixels
    int height = 0;
};

// What the module offers.
struct PainterModule {
    // Draws `screen` to the PNG file at `hostPath`, replacing it only once the picture is whole.
    // Raises std::runtime_error when it cannot.
    PictureSize (*writeScreenshot)(const ScreenState& screen,
                                   const std::string& hostPath) = nullptr;
};

inline constexpr const char* painterModuleName = "orlet-painter.so";
// The module's `extern "C" const PainterModule* orletPainterModule()`.
inline constexpr const char* painterModuleEntry = "orletPainterModule";

// The module beside this program, loaded on first use and kept. Raises std::runtime_error when it
// cannot be loaded.
const PainterModule& painterModule();

} // namespace sim
