// The registry text the gauge reads: the bytes are what the registry tool prints, and the gauge
// reader takes the seven figures of the battery snapshot from them through the host's grep and sed
// and the platform's conversions, then the wording and the alert record are made from the figures.

#include "fuzz/fuzz_device.h"
#include "springboard/alert_record.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* registryOutput = "/var/registry.txt";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzDevice& device = fuzz::FuzzDevice::shared();
    device.writeProgram("/usr/sbin/ioreg",
                        "exec cat '" + device.hostPath(registryOutput).string() + "'\n");
    platform::Profile profile;
    profile.systemVersion = "10.3.1";
    device.boot(profile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzDevice::shared().writeFile(registryOutput, data, size);
    sampleBatteryGauge();
    const BatterySnapshot& snapshot = orlet::state.snapshot;
    alertRecord(snapshot, composeTitles(snapshot));
    return 0;
}
