#pragma once

// The device's levers on the Settings app: the user opens it on its list or on a pane, and puts it
// away. Each does what the app's own function of the same sense does (settings_app.h).

#include "platform/frameworks/settings/settings_app.h"

#include <optional>
#include <string>
#include <vector>

namespace frameworks {

class SettingsControl final {
public:
    static void openList();
    static bool openPane(const std::string& label);
    static std::vector<std::string> paneLabels();
    static void close();
    static void sendToBackground();
    static bool resume();
    static bool shown();
    static std::optional<settings::Page> page();
};

} // namespace frameworks
