/*
 * Parses the long look commands into actions that run a control in SpringBoard. Each parser checks
 * its words in full before it builds the action, so a bad line raises ScriptError with nothing yet
 * done to the device.
 */
#include "sim/script/longlook_commands.h"

#include "sim/device/device.h"
#include "sim/errors.h"

namespace sim {

CommandAction parseLongLook(const ScriptCommand& command, const std::vector<std::string>& words) {
    const std::string& usage = command.usage;
    nlohmann::json arguments = nlohmann::json::object();
    for (const std::string& word : words) {
        std::size_t equals = word.find('=');
        std::string key = word.substr(0, equals);
        // Without an = the key is the whole word, so a bare `title` passes the name tests and only
        // the npos test refuses it.
        if (equals == std::string::npos || (key != "section" && key != "title" && key != "message"))
            throw ScriptError("longlook takes no " + word + " (usage: " + usage + ")");
        if (arguments.contains(key)) throw ScriptError(key + "= is given twice");
        // Only the first = splits the word, so `title=a=b` gives the title a=b.
        arguments[key] = word.substr(equals + 1);
    }
    if (arguments.contains("section") && arguments["section"].get<std::string>().empty())
        throw ScriptError("section= needs a section identifier such as com.apple.Preferences");
    if (!arguments.contains("section") && !arguments.empty())
        throw ScriptError(
            "title= and message= describe the bulletin section= publishes (usage: " + usage + ")");
    // With no words the object goes out empty, which asks for the newest bulletin.
    return controlling(Device::springBoard, "longlook", arguments);
}

CommandAction parseChoose(const ScriptCommand& command, const std::vector<std::string>& words) {
    if (words.size() != 1)
        throw ScriptError("usage: " + command.usage + " (quote a title of several words)");
    return controlling(Device::springBoard, "choose", {{"title", words[0]}});
}

CommandAction parseClose(const ScriptCommand& command, const std::vector<std::string>& words) {
    if (!words.empty()) throw command.usageError();
    return controlling(Device::springBoard, "close", nlohmann::json::object());
}

} // namespace sim
