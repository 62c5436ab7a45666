#pragma once

// The settings record: what the user chose in the settings pane, read from the preferences file at
// start-up and on every "com.brennix.OrletPrefs.Changed" into `orlet::state.settings` (state.h).
// Every field is rewritten on every load.

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/value.h"

#include <cstdint>
#include <string>

// Each field is named after its key and starts at the value a missing key gives.
struct SettingsRecord {
    bool enabled = true;
    bool pullDown = true;
    bool notifyWhenFull = false;
    bool customTMB = false;
    bool estimateTimeLeft = false;
    bool calculatedBattery = false;
    std::int64_t darkMode = 3;
    std::int64_t bannerMode = 0;
    std::int64_t switchesPerPage = 5;
    std::int64_t switchesPerPageNC = 5;
};

// The preferences file as a device path: the home directory with the preferences path appended.
std::string preferencesPath();
// The preferences file's root dictionary, read afresh; none when there is no usable file.
foundation::Value readPreferences();

// The record a preferences dictionary gives: each key's flag or whole number, the field's starting
// value for a missing key. Anything that is not a dictionary reads as an empty one.
SettingsRecord settingsFrom(const foundation::Value& preferences);

void loadSettings(CFNotificationCenterRef center = nullptr, void* observer = nullptr,
                  CFStringRef name = nullptr, const void* object = nullptr,
                  CFDictionaryRef userInfo = nullptr);
