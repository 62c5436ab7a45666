#include "sim/process/screen_recording.h"

#include "sim/process/current_screen.h"
#include "sim/process/painter_module.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace sim {
namespace {

// A recording in the making, with the scene of the last frame drawn: a frame of the same scene
// would draw the same picture, so it is not drawn, and the frame before lasts on. The recorder
// makes a frame equal to the one before last longer too, so the file is the same either way.
struct Recording {
    std::unique_ptr<ScreenRecorder> recorder;
    nlohmann::json drawnScene; // null before the first frame
    std::int64_t last = -1;    // the last frame's milliseconds
};

std::optional<Recording>& recording() {
    static std::optional<Recording> current;
    return current;
}

Recording& currentRecording() {
    if (!recording()) throw std::runtime_error("no recording is on");
    return *recording();
}

std::int64_t milliseconds(const nlohmann::json& arguments, const char* key) {
    // Only whole JSON numbers pass: 1500 does, 1500.0 and "1500" do not.
    if (!arguments.contains(key) || !arguments.at(key).is_number_integer())
        throw std::runtime_error(std::string("a recording needs \"") + key + "\" in milliseconds");
    return arguments.at(key).get<std::int64_t>();
}

} // namespace

nlohmann::json startRecordingControl(const nlohmann::json&) {
    recording().reset();
    recording() = Recording{painterModule().startRecording(), nullptr, -1};
    return nullptr;
}

nlohmann::json recordFrameControl(const nlohmann::json& arguments) {
    Recording& current = currentRecording();
    std::int64_t at = milliseconds(arguments, "at");
    if (at <= current.last)
        throw std::runtime_error("a recording's frames come one after another in time");
    ScreenState screen = screenWithWindowsAbove(arguments);
    nlohmann::json scene = sceneOf(screen);
    if (scene != current.drawnScene) {
        current.recorder->addFrame(screen, at);
        current.drawnScene = std::move(scene);
    }
    current.last = at;
    return nullptr;
}

nlohmann::json stopRecordingControl(const nlohmann::json& arguments) {
    if (!arguments.contains("path") || !arguments.at("path").is_string())
        throw std::runtime_error("a recording needs the path of the file to write");
    if (!recording()) throw std::runtime_error("no recording is on");
    Recording finished = std::move(*recording());
    recording().reset();
    std::int64_t end = milliseconds(arguments, "end");
    // The recorder knows only the frames drawn; those repeated after them count here.
    if (end <= finished.last) throw std::runtime_error("a recording ends after its last frame");
    ScreenRecorder::Written written =
        finished.recorder->finish(arguments.at("path").get<std::string>(), end);
    return {
        {"width", written.size.width}, {"height", written.size.height}, {"frames", written.frames}};
}

} // namespace sim
