/*
 * Checks the words of the Settings and respring commands first, so a bad line is refused before
 * the device is touched, and returns an action that does the work once it is given a Device.
 */
#include "sim/script/settings_commands.h"

#include "sim/device/device.h"
#include "sim/errors.h"

namespace sim {

CommandAction parseSettings(const ScriptCommand& command, const std::vector<std::string>& words) {
    nlohmann::json arguments = nlohmann::json::object();
    if (words.size() == 2 && words[0] == "open" && !words[1].empty())
        arguments["open"] = words[1];
    else if (words.size() == 1 && words[0] == "close")
        arguments["close"] = true;
    else if (!words.empty())
        throw ScriptError("usage: " + command.usage + " (quote a name of several words)");
    // The arguments are captured by value because the action outlives this call. With no words
    // they stay an empty object.
    return [arguments](Device& device) -> std::optional<nlohmann::json> {
        // Without this, closing an app that is not running would launch it first.
        if (arguments.contains("close") && !device.running(settingsApp)) return std::nullopt;
        if (!device.running(settingsApp)) device.launch(settingsApp);
        device.control(settingsApp, "settings", arguments);
        return std::nullopt;
    };
}

CommandAction parseRespring(const ScriptCommand& command, const std::vector<std::string>& words) {
    expectCount(words, 0, command);
    return [](Device& device) -> std::optional<nlohmann::json> {
        device.respring();
        return std::nullopt;
    };
}

} // namespace sim
