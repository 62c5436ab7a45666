#include "sim/script/screen_picture.h"

#include "sim/device/device.h"

#include <nlohmann/json.hpp>

namespace sim {

nlohmann::json drawScreen(Device& device, const std::filesystem::path& path) {
    return device.controlWritingFile(Device::springBoard, "screenshot", device.screenLayers(),
                                     path);
}

nlohmann::json screenScene(Device& device) {
    nlohmann::json scene = device.screenLayers();
    scene["springboard"] = device.query(Device::springBoard, requests::Inspect{"scene"});
    return scene;
}

} // namespace sim
