// The script guide, sim/script/SCRIPT.md, against the language it describes: every command, query,
// button and part of `show system` is named in it, and its examples and the README's run and pass.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_queries.h"
#include "sim/script/script_runner.h"
#include "sim/script/system_commands.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string guide() {
    return fileText(ORLET_SCRIPT_GUIDE);
}

// Whether the guide names `word` in code: a backtick, the word, then a blank or a backtick.
bool names(const std::string& text, const std::string& word) {
    for (const char* end : {"`", " ", "|", "="})
        if (text.find("`" + word + end) != std::string::npos) return true;
    return false;
}

TEST(ScriptGuide, NamesEveryCommandQueryAndButton) {
    const std::string text = guide();
    ASSERT_FALSE(text.empty()) << ORLET_SCRIPT_GUIDE;
    for (const sim::ScriptCommand& command : sim::scriptCommands())
        EXPECT_TRUE(names(text, command.name)) << "the guide never names " << command.name;
    for (const sim::ScriptQuery& query : sim::scriptQueries())
        EXPECT_TRUE(names(text, "show " + query.name))
            << "the guide never names show " << query.name;
    std::string usage = sim::pressUsage();
    std::istringstream buttons(usage.substr(usage.find(' ') + 1));
    for (std::string button; std::getline(buttons, button, '|');)
        EXPECT_NE(text.find(button), std::string::npos) << "the guide never names press " << button;
}

TEST(ScriptGuide, NamesEveryPartOfShowSystem) {
    const std::string text = guide();
    sim::Device device;
    sim::execute(device, "boot");
    const nlohmann::json system = sim::query(device, "show system").at("system");
    for (const auto& [key, value] : system.items())
        EXPECT_NE(text.find("`" + key + "`"), std::string::npos)
            << "the guide never describes system." << key;
}

// The guide's plain code blocks that boot a device: its example scripts.
std::vector<std::string> exampleScripts(const std::string& text) {
    std::vector<std::string> scripts;
    std::string block;
    bool inBlock = false, plain = false, boots = false;
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with("```")) {
            if (inBlock && plain && boots) scripts.push_back(block);
            inBlock = !inBlock;
            plain = line == "```";
            block.clear();
            boots = false;
        } else if (inBlock && plain) {
            block += line + "\n";
            boots = boots || line == "boot";
        }
    }
    return scripts;
}

TEST(ScriptGuide, ItsExamplesAndTheReadmesRunAndPass) {
    ScratchFolder folder{"guide"};
    std::vector<std::string> scripts = exampleScripts(guide());
    EXPECT_GE(scripts.size(), 5u);
    std::vector<std::string> readme = exampleScripts(fileText(ORLET_README));
    EXPECT_GE(readme.size(), 1u);
    scripts.insert(scripts.end(), readme.begin(), readme.end());
    for (std::string script : scripts) {
        // Pictures go to the scratch folder, not to where the test runs.
        const std::string screenshot = "screenshot ";
        for (std::size_t at = script.find(screenshot); at != std::string::npos;
             at = script.find(screenshot, at + screenshot.size()))
            script.insert(at + screenshot.size(), folder.string() + "/");
        sim::Device device;
        std::istringstream input(script);
        std::ostringstream out, err;
        EXPECT_EQ(sim::ScriptRunner(device, out, err).run(input), sim::ExitSuccess)
            << script << err.str();
    }
}

} // namespace
