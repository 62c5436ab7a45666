// orlet-painter.so: the painter of the device's pictures, loaded by a process when it first takes
// a screenshot (see sim/process/painter_module.h).

#include "sim/painter/contact_sheet.h"
#include "sim/painter/render.h"
#include "sim/painter/webp_recording.h"
#include "sim/process/painter_module.h"

#include <optional>

namespace {

// The size handed back is in pixels and comes from the very picture that was written.
sim::PictureSize writeScreenshot(const sim::ScreenState& screen, const std::string& hostPath) {
    sim::ScreenPicture picture(screen);
    picture.writePng(hostPath);
    return {picture.pixelWidth(), picture.pixelHeight()};
}

class WebpRecorder final : public sim::ScreenRecorder {
public:
    // Every frame is stored upright for the interface the first one showed, as one size.
    void addFrame(const sim::ScreenState& screen, std::int64_t milliseconds) override {
        if (!orientation_) orientation_ = sim::ScreenPicture::orientationOf(screen);
        recording_.addFrame(sim::ScreenPicture(screen, *orientation_), milliseconds);
    }
    Written finish(const std::string& hostPath, std::int64_t endMilliseconds) override {
        recording_.finish(hostPath, endMilliseconds);
        return {{recording_.pixelWidth(), recording_.pixelHeight()}, recording_.frames()};
    }

private:
    sim::WebpRecording recording_;
    std::optional<long> orientation_;
};

std::unique_ptr<sim::ScreenRecorder> startRecording() {
    return std::make_unique<WebpRecorder>();
}

const sim::PainterModule painter{writeScreenshot, startRecording, sim::writeContactSheet};

} // namespace

// C linkage leaves the name unmangled for a lookup by name.
extern "C" const sim::PainterModule* orletPainterModule() {
    return &painter;
}
