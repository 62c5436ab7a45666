/*
 * Keeps named texts as files under the device root, located by device path. Without a root nothing
 * is kept: a read answers none and a write is dropped silently, so callers need not ask first.
 */
#include "platform/foundation/device_state.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/replace_file.h"

#include <filesystem>

namespace platform {

bool hasDeviceState() {
    return !Environment::current().deviceRoot.empty();
}

std::optional<std::string> readDeviceState(std::string_view devicePath) {
    if (!hasDeviceState()) return std::nullopt;
    return readFileAtName(Environment::current().hostPath(devicePath), kLargestStateFile);
}

void writeDeviceState(std::string_view devicePath, const std::string& text) {
    if (!hasDeviceState()) return;
    std::filesystem::path file = Environment::current().hostPath(devicePath);
    // The folder may not exist before the first write.
    std::filesystem::create_directories(file.parent_path());
    replaceFile(file, text);
}

} // namespace platform
