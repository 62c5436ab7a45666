#pragma once

// Pictures are painted by a module of their own, orlet-painter.so beside the program: Cairo, Pango
// and the font, image and X libraries they bring load into a process when it first takes a
// screenshot, not on every start of every process.

#include "sim/painter/contact_sheet.h"
#include "sim/painter/screen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

struct PictureSize {
    int width = 0; // pixels
    int height = 0;
};

// A recording of the screen in the making: an animated WebP, a frame at a time.
class ScreenRecorder {
public:
    virtual ~ScreenRecorder() = default;
    // Adds the screen as it is `milliseconds` after the recording started, later than the frame
    // before. Raises std::runtime_error when it cannot.
    virtual void addFrame(const ScreenState& screen, std::int64_t milliseconds) = 0;
    // Writes the recording, its last frame lasting until `endMilliseconds`, to the file at
    // `hostPath`, replacing it only once the file is whole; answers its size and how many frames
    // it stores (a frame like the one before it is not stored: that one lasts longer). Raises
    // std::runtime_error when it cannot.
    struct Written {
        PictureSize size;
        int frames = 0;
    };
    virtual Written finish(const std::string& hostPath, std::int64_t endMilliseconds) = 0;
};

// What the module offers.
struct PainterModule {
    // Draws `screen` to the PNG file at `hostPath`, replacing it only once the picture is whole.
    // Raises std::runtime_error when it cannot.
    PictureSize (*writeScreenshot)(const ScreenState& screen,
                                   const std::string& hostPath) = nullptr;
    // A new recording, with no frame yet.
    std::unique_ptr<ScreenRecorder> (*startRecording)() = nullptr;
    // Draws the last screens of a test's runs in a grid to the PNG file at `hostPath`
    // (sim/painter/contact_sheet.h). Raises std::runtime_error when it cannot.
    void (*writeContactSheet)(const ContactSheet& sheet, const std::string& hostPath) = nullptr;
};

inline constexpr const char* painterModuleName = "orlet-painter.so";
// The module's `extern "C" const PainterModule* orletPainterModule()`.
inline constexpr const char* painterModuleEntry = "orletPainterModule";

// The module beside this program, loaded on first use and kept. Raises std::runtime_error when it
// cannot be loaded.
const PainterModule& painterModule();

} // namespace sim
