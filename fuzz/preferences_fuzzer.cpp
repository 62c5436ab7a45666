// The preferences file is outside input SpringBoard reads at every start: the bytes become the file
// (XML or binary property list, or anything else), the settings record is loaded from it, and the
// readers that take keys from the file afresh, and the alert record built from the settings, run
// on what was loaded.

#include "common/grid.h"
#include "fuzz/fuzz_device.h"
#include "springboard/alert_record.h"
#include "springboard/schedule.h"
#include "springboard/settings.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzDevice::shared().boot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzDevice::shared().writeFile(preferencesPath(), data, size);
    loadSettings();

    // The schedule reads "fromDate" and "tillDate" only for darkMode 2.
    SettingsRecord& settings = orlet::state.settings;
    std::int64_t chosen = settings.darkMode;
    settings.darkMode = 2;
    darkModeAlert();
    settings.darkMode = chosen;
    const BatterySnapshot& snapshot = orlet::state.snapshot;
    alertRecord(snapshot, composeTitles(snapshot));

    // The banner plug-in keeps its count as a signed 32-bit value; every surface pages with it.
    auto perPage =
        static_cast<std::int32_t>(readPreferences().objectForKey("switchesPerPageNC").intValue());
    for (std::int32_t count : {perPage, static_cast<std::int32_t>(settings.switchesPerPage)})
        calculateXPositionForAppNumber(3, 320, effectiveSwitchesPerPage(count));
    return 0;
}
