#include "springboard/settings.h"

#include "Foundation/NSPathUtilities.h"
#include "Foundation/value.h"
#include "springboard/state.h"

namespace {

struct FlagField {
    const char* key;
    bool SettingsRecord::*field;
};

struct NumberField {
    const char* key;
    std::int64_t SettingsRecord::*field;
};

const FlagField flagFields[] = {
    {"enabled", &SettingsRecord::enabled},
    {"pullDown", &SettingsRecord::pullDown},
    {"notifyWhenFull", &SettingsRecord::notifyWhenFull},
    {"customTMB", &SettingsRecord::customTMB},
    {"estimateTimeLeft", &SettingsRecord::estimateTimeLeft},
    {"calculatedBattery", &SettingsRecord::calculatedBattery},
};

const NumberField numberFields[] = {
    {"darkMode", &SettingsRecord::darkMode},
    {"bannerMode", &SettingsRecord::bannerMode},
    {"switchesPerPage", &SettingsRecord::switchesPerPage},
    {"switchesPerPageNC", &SettingsRecord::switchesPerPageNC},
};

} // namespace

std::string preferencesPath() {
    return platform::stringByAppendingPathComponent(
        platform::NSHomeDirectory(), "/Library/Preferences/com.brennix.OrletPrefs.plist");
}

foundation::Value readPreferences() {
    return foundation::dictionaryWithContentsOfFile(preferencesPath());
}

SettingsRecord settingsFrom(const foundation::Value& preferences) {
    SettingsRecord settings;
    for (const FlagField& row : flagFields)
        if (foundation::Value value = preferences.objectForKey(row.key); !value.isNone())
            settings.*row.field = value.boolValue();
    for (const NumberField& row : numberFields)
        if (foundation::Value value = preferences.objectForKey(row.key); !value.isNone())
            settings.*row.field = value.integerValue();
    return settings;
}

void loadSettings(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    // A missing or unusable file reads as an empty one: every field takes its default.
    orlet::state.settings = settingsFrom(readPreferences());
}
