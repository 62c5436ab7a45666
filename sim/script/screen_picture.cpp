#include "sim/script/screen_picture.h"

#include "sim/device/device.h"

#include <nlohmann/json.hpp>

namespace sim {

nlohmann::json drawScreen(Device& device, const std::filesystem::path& path) {
    nlohmann::json arguments = device.screenLayers();
    arguments["path"] = path.string();
    return device.control(Device::springBoard, "screenshot", arguments);
}

nlohmann::json screenScene(Device& device) {
    nlohmann::json scene = device.screenLayers();
    scene["springboard"] = device.query(Device::springBoard, requests::Inspect{"scene"});
    return scene;
}

} // namespace sim
