#pragma once

// State that is the device's rather than one process's (Low Power Mode, the switches, the
// display's brightness), kept as small files in the device folder so that every process reads
// what another one set. A process without a device folder has no such files: its callers keep
// the state in memory instead.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether this process has a device folder to keep the device's state in.
bool hasDeviceState();
// The file's text; none when the process has no device folder or the file is not there.
std::optional<std::string> readDeviceState(std::string_view devicePath);
// Replaces the file whole, so that a reader in another process never sees half of it.
void writeDeviceState(std::string_view devicePath, const std::string& text);

} // namespace platform
