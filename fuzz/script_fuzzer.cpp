// The device script as `orlet-sim run` reads it, parsing only: each line is split into words, its
// command found and its words parsed into an action that is not run. An `expect` is also checked
// against a fixed answer, so its path is walked and its value compared. A bad line must be refused
// with ScriptError; any other exception escapes and counts as a fault.

#include "sim/errors.h"
#include "sim/script/expectation.h"
#include "sim/script/script_commands.h"
#include "sim/words.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// A query's answer with every kind of value a path can meet.
const nlohmann::json& sampleAnswer() {
    static const nlohmann::json answer = nlohmann::json::parse(R"({
        "view": {"id": "titleLabel", "class": "UILabel", "frame": [0, 0, 320, 44.5],
                 "alpha": 1, "hidden": false, "tint": null, "text": "Low Battery \u2014 20 %",
                 "length": 3, "children": [{"id": "x", "bold": [[0, 3]], "children": []}]},
        "log": ["Orlet: started", ""],
        "system": {"brightness": 0.5, "lowPowerMode": true}
    })");
    return answer;
}

void parseLine(std::string_view line) {
    std::vector<std::string> words = sim::splitWords(line);
    if (words.empty()) return;
    const sim::ScriptCommand* command = sim::findScriptCommand(words.front());
    if (!command) return;
    std::vector<std::string> arguments(words.begin() + 1, words.end());
    command->parse(*command, arguments);
    if (words.front() != "expect") return;
    try {
        sim::Expectation::parse(arguments).check(sampleAnswer());
    } catch (const sim::ExpectationFailed&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view script(reinterpret_cast<const char*>(data), size);
    while (!script.empty()) {
        std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        try {
            parseLine(line);
        } catch (const sim::ScriptError&) {
        }
    }
    return 0;
}
