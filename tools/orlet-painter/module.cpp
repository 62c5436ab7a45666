// orlet-painter.so: the painter of the device's pictures, loaded by a process when it first takes
// a screenshot (see sim/process/painter_module.h).

#include "sim/painter/render.h"
#include "sim/process/painter_module.h"

namespace {

sim::PictureSize writeScreenshot(const sim::ScreenState& screen, const std::string& hostPath) {
    sim::ScreenPicture picture(screen);
    picture.writePng(hostPath);
    return {picture.pixelWidth(), picture.pixelHeight()};
}

const sim::PainterModule painter{writeScreenshot};

} // namespace

extern "C" const sim::PainterModule* orletPainterModule() {
    return &painter;
}
