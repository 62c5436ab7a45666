#include "sim/script/screen_picture.h"

#include "sim/device/device.h"

namespace sim {
namespace {

// The windows of every process but SpringBoard, back to front: they come in front of SpringBoard's.
nlohmann::json windowsAbove(Device& device) {
    nlohmann::json above = nlohmann::json::array();
    for (const ProcessInfo& process : device.processes())
        if (process.bundle != Device::springBoard) {
            nlohmann::json shown = device.inspect(process.bundle, "screen");
            for (nlohmann::json& window : shown.at("windows"))
                above.push_back(std::move(window));
        }
    return above;
}

} // namespace

nlohmann::json drawScreen(Device& device, const std::filesystem::path& path) {
    return device.control(Device::springBoard, "screenshot",
                          {{"path", path.string()}, {"above", windowsAbove(device)}});
}

nlohmann::json screenScene(Device& device) {
    return {{"springboard", device.inspect(Device::springBoard, "scene")},
            {"above", windowsAbove(device)}};
}

} // namespace sim
