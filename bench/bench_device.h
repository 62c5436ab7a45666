#pragma once

// What the benchmarks share: a device folder laid out for this process's own platform (the
// registry tool, grep and sed, a battery, the preferences), and the folder of the built programs.

#include "platform/frameworks/services/battery_state.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The folder this program was built into, beside orlet-process, the plug-ins and ioreg.
std::filesystem::path programFolder();

// A fresh temporary device folder with the programs the gauge runs, removed with the object.
class BenchDevice final : public DeviceFolder {
public:
    BenchDevice();

    const std::filesystem::path& root() const { return path(); }
    // Sets up this process's platform as SpringBoard on the device, with `system` as its version.
    void boot(const std::string& system = "10.3.1") const;
};

// `count` switch identifiers: the five of the default strip, then made-up ones.
std::vector<std::string> switchIdentifiers(int count);

} // namespace bench
