/*
 * Holds the user's settings as process-wide variables and fills them from the preferences file.
 * Two tables, one for flags and one for numbers, tie each key to its variable and default, and
 * loadSettings walks both. Other code reads the variables directly, while readPreferences serves
 * what is wanted fresh from the file.
 */
#include "springboard/settings.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"
#include "springboard/state.h"

// These starting values hold until the first load and match the fallbacks in the tables below;
// change both together.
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

namespace {

struct FlagField {
    const char* key;
    bool* field;
    bool fallback;
};

struct NumberField {
    const char* key;
    std::int64_t* field;
    std::int64_t fallback;
};

const FlagField flagFields[] = {
    {"enabled", &enabled, true},
    {"pullDown", &pullDown, true},
    {"notifyWhenFull", &notifyWhenFull, false},
    {"customTMB", &customTMB, false},
    {"estimateTimeLeft", &estimateTimeLeft, false},
    {"calculatedBattery", &calculatedBattery, false},
};

const NumberField numberFields[] = {
    {"darkMode", &darkMode, 3},
    {"bannerMode", &bannerMode, 0},
    {"switchesPerPage", &switchesPerPage, 5},
    {"switchesPerPageNC", &switchesPerPageNC, 5},
};

} // namespace

std::string preferencesPath() {
    return platform::stringByAppendingPathComponent(
        platform::NSHomeDirectory(), "/Library/Preferences/com.brennix.OrletPrefs.plist");
}

foundation::Value readPreferences() {
    return foundation::dictionaryWithContentsOfFile(preferencesPath());
}

void loadSettings(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    // A missing or unusable file reads as an empty one: every field takes its default.
    foundation::Value preferences = readPreferences();
    for (const FlagField& row : flagFields) {
        foundation::Value value = preferences.objectForKey(row.key);
        *row.field = value.isNone() ? row.fallback : value.boolValue();
    }
    for (const NumberField& row : numberFields) {
        // Only a missing key takes the fallback; a stored 0 is kept. Without "darkMode" the field
        // becomes 3, for which darkModeAlert answers false.
        foundation::Value value = preferences.objectForKey(row.key);
        *row.field = value.isNone() ? row.fallback : value.integerValue();
    }
}
