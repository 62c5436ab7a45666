#pragma once

// The settings record: what the user chose in the settings pane (its fields are in state.h), read
// from the preferences file at start-up and on every "com.brennix.OrletPrefs.Changed". Every field
// is rewritten on every load.

#include "platform/foundation/notifications.h"
#include "platform/foundation/value.h"

#include <string>

// The preferences file as a device path: the home directory with the preferences path appended.
std::string preferencesPath();
// The preferences file's root dictionary, read afresh; none when there is no usable file.
foundation::Value readPreferences();

void loadSettings(CFNotificationCenterRef center = nullptr, void* observer = nullptr,
                  CFStringRef name = nullptr, const void* object = nullptr,
                  CFDictionaryRef userInfo = nullptr);
