#pragma once

// The device folder of one fuzzing process: the host's grep and sed at bin/ and a preferences
// folder, made in the temporary folder when first asked for and removed when the process ends. The
// platform of this process runs on it as SpringBoard.

#include "platform/platform.h"
#include "testing/device_folder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

class FuzzDevice final {
public:
    static FuzzDevice& shared();

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path hostPath(const std::string& devicePath) const;

    // Replaces the file at a device path with these bytes.
    void writeFile(const std::string& devicePath, const std::uint8_t* data, std::size_t size);
    // Puts a shell script at a device path, ready to run.
    void writeProgram(const std::string& devicePath, const std::string& script);

    // Sets up this process's platform on the device, as SpringBoard on `profile`.
    void boot(platform::Profile profile = {});

private:
    FuzzDevice();
    FuzzDevice(const FuzzDevice&) = delete;
    FuzzDevice& operator=(const FuzzDevice&) = delete;

    DeviceFolder folder_{"fuzz"};
};

} // namespace fuzz
