/*
 * Draws the device's screen, describes it as JSON, and works out the picture's size from that
 * description. drawScreen and screenScene both start from device.screenLayers(), so picture and
 * scene rest on the same layers.
 */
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

std::array<double, 2> pictureSize(const nlohmann::json& scene) {
    const nlohmann::json& springBoard = scene.at("springboard");
    double width = springBoard.at("size")[0], height = springBoard.at("size")[1];
    long orientation = springBoard.at("orientation");
    // A missing springBoardTurns counts as true. When it is false, a window, an entry in above or
    // an apps key still turns the picture.
    bool turning = springBoard.value("springBoardTurns", true) ||
                   !springBoard.at("windows").empty() || !scene.at("above").empty() ||
                   scene.contains("apps");
    bool across = orientation == 3 || orientation == 4;
    // A size of 320×568 at orientation 3 is answered as 568×320.
    if (turning && across) return {height, width};
    return {width, height};
}

} // namespace sim
