#include "platform/foundation/device_state.h"

#include "platform/foundation/environment.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

bool hasDeviceState() {
    return !Environment::current().deviceRoot.empty();
}

std::optional<std::string> readDeviceState(std::string_view devicePath) {
    if (!hasDeviceState()) return std::nullopt;
    std::ifstream input(Environment::current().hostPath(devicePath));
    if (!input) return std::nullopt;
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

void writeDeviceState(std::string_view devicePath, const std::string& text) {
    if (!hasDeviceState()) return;
    std::filesystem::path file = Environment::current().hostPath(devicePath);
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path partial = file.string() + ".partial-" + std::to_string(getpid());
    std::ofstream(partial, std::ios::trunc) << text;
    std::filesystem::rename(partial, file);
}

} // namespace platform
