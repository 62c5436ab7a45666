#include "sim/process/screen_recording.h"

#include "sim/process/current_screen.h"
#include "sim/process/painter_module.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace sim {
namespace {

std::unique_ptr<ScreenRecorder>& recorder() {
    static std::unique_ptr<ScreenRecorder> current;
    return current;
}

ScreenRecorder& currentRecorder() {
    if (!recorder()) throw std::runtime_error("no recording is on");
    return *recorder();
}

std::int64_t milliseconds(const nlohmann::json& arguments, const char* key) {
    if (!arguments.contains(key) || !arguments.at(key).is_number_integer())
        throw std::runtime_error(std::string("a recording needs \"") + key + "\" in milliseconds");
    return arguments.at(key).get<std::int64_t>();
}

} // namespace

nlohmann::json startRecordingControl(const nlohmann::json&) {
    recorder() = painterModule().startRecording();
    return nullptr;
}

nlohmann::json recordFrameControl(const nlohmann::json& arguments) {
    currentRecorder().addFrame(screenWithWindowsAbove(arguments), milliseconds(arguments, "at"));
    return nullptr;
}

nlohmann::json stopRecordingControl(const nlohmann::json& arguments) {
    if (!arguments.contains("path") || !arguments.at("path").is_string())
        throw std::runtime_error("a recording needs the path of the file to write");
    std::unique_ptr<ScreenRecorder> finished = std::move(recorder());
    if (!finished) throw std::runtime_error("no recording is on");
    ScreenRecorder::Written written =
        finished->finish(arguments.at("path").get<std::string>(), milliseconds(arguments, "end"));
    return {
        {"width", written.size.width}, {"height", written.size.height}, {"frames", written.frames}};
}

} // namespace sim
