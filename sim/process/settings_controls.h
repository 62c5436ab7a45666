#pragma once

// The process side of the Settings app, run in com.apple.Preferences: the control `settings`
// (show the list, open a pane by its label, or put the app away) and the inspection `settings`,
// the page on screen as rows. What the script's user got wrong is refused (requests::Refused).

#include <nlohmann/json_fwd.hpp>

namespace sim {

// {} brings the app back where it was when the home button sent it away, else shows the list;
// {"open": LABEL} the list, then that pane; {"close": true} puts it away.
nlohmann::json settingsControl(const nlohmann::json& arguments);
// {"settings": null} while the app is not shown, else {"settings": {"pane": TITLE, "cells":
// [{"key", "kind", "title", "value", "enabled"}…]}}; a choice also says whether it is "checked",
// a group holds its footer as its value.
nlohmann::json inspectSettings();
// The home button: the app, if shown, goes to the background with its page kept.
nlohmann::json backgroundControl(const nlohmann::json& arguments);

} // namespace sim
