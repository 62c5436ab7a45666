// The injection host on the device: filter lists in every property-list form and with every key
// say where a plug-in loads; a plug-in without a usable filter list loads nowhere and says why,
// once in the log and in `show processes`; and a plug-in exporting the names of Orlet's state
// changes nothing Orlet does.

#include "platform/foundation/plist.h"
#include "sim/device/device.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_runner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

// A path on the device, not on the host: `boot` turns it into a host folder with `hostPath` before
// it copies anything there.
constexpr const char* plugins = "/Library/MobileSubstrate/DynamicLibraries/";

// Copies the characters as they are, with no terminator, so "" gives a vector of no bytes. Passed
// to `boot`, that still writes a Tweak.plist, one of zero length, which is a different case from
// having no file.
std::vector<std::uint8_t> filterListBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> xml(const Value& value) {
    return foundation::serializePropertyList(value, foundation::PlistFormat::Xml);
}

std::vector<std::uint8_t> binary(const Value& value) {
    return foundation::serializePropertyList(value, foundation::PlistFormat::Binary);
}

// Puts the lists one level down, under the key Filter. For example, {Bundles: [a, 3]} becomes
// {Filter: {Bundles: [a, 3]}}; nothing is checked here, so the broken cases can use it for lists
// of the wrong type too.
Value filter(Dictionary lists) {
    return Dictionary{{"Filter", Value(std::move(lists))}};
}

// Keeps the first two thirds, rounded down: 100 bytes become 66. The start of the data stays, so a
// cut XML list is still reported as XML and a cut binary one as binary. The vector is taken by
// value, so the caller's bytes stay whole.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}

// A device with the fixture plug-in installed as Tweak.dylib beside Orlet, with `filterList` as
// its Tweak.plist (none when empty), booted.
class Injection : public ::testing::Test {
protected:
    // Both files must be in place before the `boot` command, since the tests look at what
    // SpringBoard loaded as it started. Call it once per test: `copy_file` throws when Tweak.dylib
    // is already there.
    void boot(const std::optional<std::vector<std::uint8_t>>& filterList) {
        fs::path folder = device.root().hostPath(plugins);
        fs::copy_file(ORLET_SIM_FIXTURE, folder / "Tweak.dylib");
        // Tests whether there is a list at all, not whether it has bytes: `nullopt` writes no
        // file, while an empty vector writes an empty one. The stream is a temporary, so the file
        // is flushed and closed before the device boots.
        if (filterList)
            std::ofstream(folder / "Tweak.plist", std::ios::binary)
                .write(reinterpret_cast<const char*>(filterList->data()),
                       static_cast<std::streamsize>(filterList->size()));
        sim::execute(device, "boot");
    }
    // Relies on SpringBoard being the first process listed. The result is returned by value
    // because the queried document is gone once the statement ends.
    nlohmann::json springBoard() { return sim::query(device, "show processes")["processes"][0]; }
    bool loaded() {
        // Held in a local so that the loop below walks a document that is still alive; looping
        // over a part of the returned temporary would leave a dangling reference.
        nlohmann::json process = springBoard();
        for (const nlohmann::json& name : process["plugins"])
            if (name == "Tweak") return true;
        return false;
    }
    // Gathers matching entries from the whole device's log, whichever process wrote them, as
    // "process: text" in log order. Comparing the full list with one expected line therefore also
    // proves that the line was not repeated.
    std::vector<std::string> skippedLines() {
        std::vector<std::string> lines;
        for (const sim::LogEntry& entry : device.log())
            if (entry.text.find("loads nowhere") != std::string::npos)
                lines.push_back(entry.process + ": " + entry.text);
        return lines;
    }

    // Built by a lambda called on the spot, because the options must be filled in before the
    // device is constructed. Warnings go to a callback that drops them. Each test gets its own
    // fixture object, and so its own device.
    sim::Device device{[] {
        sim::DeviceOptions options;
        options.warn = [](const std::string&) {};
        return options;
    }()};
};

// One readable filter list and whether it lets the plug-in into SpringBoard. `name` becomes the
// end of the test's name, so it has to be unique in the table and made of letters and digits.
struct FilterCase {
    const char* name;
    std::vector<std::uint8_t> filterList;
    bool loads;
};

class FilterLists : public Injection, public ::testing::WithParamInterface<FilterCase> {};

// A list that is readable but does not match is no error: with `AnotherBundle` the plug-in stays
// out, yet `skipped` must be empty and the log must hold no "loads nowhere" line, just as when it
// loads.
TEST_P(FilterLists, SayWhereAPluginLoads) {
    boot(GetParam().filterList);
    EXPECT_EQ(loaded(), GetParam().loads) << springBoard().dump();
    EXPECT_EQ(springBoard()["skipped"], nlohmann::json::array());
    EXPECT_EQ(skippedLines(), std::vector<std::string>());
}

// One value shared by the XML and binary rows here and by the cut rows further down, so those
// differ in encoding or length and not in content.
const Value springBoardOnly = filter({{"Bundles", Array{"com.apple.springboard"}}});

// The last three rows settle how lists combine. By default all must match: the right bundle with
// an absent class gives false. With Mode = Any, a wrong bundle and the right executable give true;
// the same two lists with Mode = All give false.
INSTANTIATE_TEST_SUITE_P(
    Forms, FilterLists,
    ::testing::Values(
        FilterCase{"TextForm",
                   filterListBytes(R"({ Filter = { Bundles = ( "com.apple.springboard" ); }; })"),
                   true},
        FilterCase{"Xml", xml(springBoardOnly), true},
        FilterCase{"Binary", binary(springBoardOnly), true},
        FilterCase{"AnotherBundle",
                   filterListBytes("{ Filter = { Bundles = ( com.apple.mobilephone ); }; }"),
                   false},
        FilterCase{"Executable",
                   filterListBytes("{ Filter = { Executables = ( SpringBoard ); }; }"), true},
        FilterCase{"AnotherExecutable",
                   filterListBytes("{ Filter = { Executables = ( backboardd ); }; }"), false},
        FilterCase{"ClassThere", filterListBytes("{ Filter = { Classes = ( NSObject ); }; }"),
                   true},
        FilterCase{"ClassAbsent", filterListBytes("{ Filter = { Classes = ( NoSuchClass ); }; }"),
                   false},
        FilterCase{"EveryListMustMatch",
                   filterListBytes("{ Filter = { Bundles = ( com.apple.springboard ); "
                                   "Classes = ( NoSuchClass ); }; }"),
                   false},
        FilterCase{"ModeAnyTakesOne",
                   filterListBytes("{ Filter = { Bundles = ( com.apple.mobilephone ); "
                                   "Executables = ( SpringBoard ); Mode = Any; }; }"),
                   true},
        FilterCase{"OtherModesTakeAll",
                   filterListBytes("{ Filter = { Bundles = ( com.apple.mobilephone ); "
                                   "Executables = ( SpringBoard ); Mode = All; }; }"),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// `Classes` matches the classes of each process's own system image: SpringBoard's in SpringBoard,
// the Settings app's in Settings, ChatKit's in the Messages extension; UIKit's and the services'
// everywhere.
struct ClassesCase {
    // Used twice: as the class named in the filter list and as the end of the test's name.
    const char* name;
    std::vector<std::string> loadedIn;
};

class ClassesFilter : public Injection, public ::testing::WithParamInterface<ClassesCase> {};

// The order matters, since whole vectors are compared: SpringBoard comes first because `boot`
// starts it, then the others in the order the test launches them.
const std::vector<std::string> everyProcess = {"com.apple.springboard", "com.apple.Preferences",
                                               "com.apple.mobilesms.notification",
                                               "com.apple.mobilephone"};

TEST_P(ClassesFilter, LoadsWhereTheProcessHasTheClass) {
    boot(filterListBytes(std::string("{ Filter = { Classes = ( ") + GetParam().name + " ); }; }"));
    // Starts at 1 because entry 0, SpringBoard, is already running after `boot`.
    for (std::size_t i = 1; i < everyProcess.size(); ++i)
        sim::execute(device, "launch " + everyProcess[i]);
    std::vector<std::string> loadedIn;
    nlohmann::json processes = sim::query(device, "show processes")["processes"];
    // Adds the bundle once for each time Tweak is listed, so a plug-in loaded twice into one
    // process would also fail the comparison.
    for (const nlohmann::json& process : processes)
        for (const nlohmann::json& name : process["plugins"])
            if (name == "Tweak") loadedIn.push_back(process["bundle"]);
    EXPECT_EQ(loadedIn, GetParam().loadedIn);
}

// The phone app appears only in the rows that expect every process, so it also shows that the
// classes of SpringBoard, Settings and the Messages extension are not found elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Images, ClassesFilter,
    ::testing::Values(ClassesCase{"SBLowPowerAlertItem", {"com.apple.springboard"}},
                      ClassesCase{"SpringBoard", {"com.apple.springboard"}},
                      ClassesCase{"SBUIController", {"com.apple.springboard"}},
                      ClassesCase{"PSListController", {"com.apple.Preferences"}},
                      ClassesCase{"CKInlineReplyViewController",
                                  {"com.apple.mobilesms.notification"}},
                      ClassesCase{"UIView", everyProcess},
                      ClassesCase{"FSSwitchPanel", everyProcess}),
    [](const auto& info) { return std::string(info.param.name); });

// `filterList` is `nullopt` for no file at all, and `reason` is the full text expected, compared
// exactly both in `show processes` and in the log.
struct BrokenCase {
    const char* name;
    std::optional<std::vector<std::uint8_t>> filterList;
    std::string reason;
};

class BrokenFilterLists : public Injection, public ::testing::WithParamInterface<BrokenCase> {};

// A plug-in whose filter list cannot be read loads nowhere, and says why, once.
TEST_P(BrokenFilterLists, LoadNowhereAndSayWhyOnce) {
    boot(GetParam().filterList);
    // A second process is needed to test "once": both processes must list the plug-in as skipped,
    // while the log keeps the single line from SpringBoard.
    sim::execute(device, "launch com.apple.mobilephone");
    EXPECT_FALSE(loaded());
    nlohmann::json expected =
        nlohmann::json::array({{{"plugin", "Tweak"}, {"reason", GetParam().reason}}});
    nlohmann::json processes = sim::query(device, "show processes")["processes"];
    // Stops the test if a process is missing, since the loop below would pass without checking
    // anything on an empty list.
    ASSERT_EQ(processes.size(), 2u);
    for (const nlohmann::json& process : processes)
        EXPECT_EQ(process["skipped"], expected) << process["bundle"];
    EXPECT_EQ(skippedLines(), std::vector<std::string>{"com.apple.springboard: Tweak.dylib loads "
                                                       "nowhere: " +
                                                       GetParam().reason});
}

// For a count of 2 this gives `( b0,b1, )`; the parser has to accept the trailing comma for the
// row to reach the limit on names. 100000 names make about 689,000 bytes, below the limit of
// 1048576, so it is the count that is refused and not the size.
std::string manyNames(std::size_t count) {
    std::string text = "{ Filter = { Bundles = ( ";
    for (std::size_t i = 0; i < count; ++i)
        text += "b" + std::to_string(i) + ",";
    return text + " ); }; }";
}

// The longer names are deliberate in effect: 100000 of them take about 1.79 million bytes before
// any XML tags, so the file passes the size limit and is refused for that instead of for its
// count.
Value manyNamesValue(std::size_t count) {
    Array names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("com.example.b" + std::to_string(i));
    return filter({{"Bundles", names}});
}

// The rows move from the file to its contents: missing, unreadable, wrong root, wrong or empty
// Filter, wrong types inside it, then the limits. One bad entry spoils the whole plug-in: a number
// beside a text in Bundles, or a numeric Mode beside a valid Bundles list, keeps it from loading
// anywhere.
INSTANTIATE_TEST_SUITE_P(
    Rows, BrokenFilterLists,
    ::testing::Values(
        BrokenCase{"NoFilterList", std::nullopt, "it has no filter list (Tweak.plist)"},
        BrokenCase{"TextCut", filterListBytes(R"({ Filter = { Bundles = ( "com.apple.spring)"),
                   "Tweak.plist is no property list: line 1: the text ends inside the string "
                   "opened on line 1"},
        BrokenCase{"XmlCut", cut(xml(springBoardOnly)),
                   "Tweak.plist is no property list: no readable XML property list"},
        BrokenCase{"BinaryCut", cut(binary(springBoardOnly)),
                   "Tweak.plist is no property list: no readable binary property list, or one "
                   "that nests deeper than 512 levels or expands to more than 1048576 values"},
        BrokenCase{"Empty", filterListBytes(""),
                   "Tweak.plist is no property list: the property list is "
                   "empty"},
        BrokenCase{"ArrayRoot", filterListBytes("( com.apple.springboard )"),
                   "Tweak.plist's root is an array, not a dictionary"},
        BrokenCase{"NoFilter", xml(Dictionary{{"Other", 1}}),
                   "Tweak.plist has no Filter dictionary"},
        BrokenCase{"FilterNotADictionary", filterListBytes("{ Filter = ( a ); }"),
                   "Tweak.plist's Filter is an array, not a dictionary"},
        BrokenCase{"FilterNamesNothing", filterListBytes("{ Filter = { }; }"),
                   "Tweak.plist's Filter names no Bundles, Executables or Classes (it is empty); "
                   "a filter list can have Bundles, Executables, Classes and Mode"},
        BrokenCase{
            "MisspeltKeys",
            filterListBytes("{ Filter = { Bundle = ( com.apple.springboard ); Modes = Any; }; }"),
            "Tweak.plist's Filter names no Bundles, Executables or Classes (it has Bundle, "
            "Modes); a filter list can have Bundles, Executables, Classes and Mode"},
        BrokenCase{"BundlesAText",
                   filterListBytes("{ Filter = { Bundles = com.apple.springboard; }; }"),
                   "Tweak.plist: Filter → Bundles is a text, not an array of texts"},
        BrokenCase{"BundlesHoldANumber", xml(filter({{"Bundles", Array{"a", 3}}})),
                   "Tweak.plist: Filter → Bundles holds a number, not only texts"},
        BrokenCase{"ClassesHoldData", filterListBytes("{ Filter = { Classes = ( <00> ); }; }"),
                   "Tweak.plist: Filter → Classes holds data, not only texts"},
        BrokenCase{"ModeANumber",
                   binary(filter({{"Bundles", Array{"com.apple.springboard"}}, {"Mode", 1}})),
                   "Tweak.plist: Filter → Mode is a number, not a text"},
        BrokenCase{"HundredThousandNamesAsText", filterListBytes(manyNames(100000)),
                   "Tweak.plist: Filter → Bundles lists more than 10000 names"},
        BrokenCase{"HundredThousandNamesAsXml", xml(manyNamesValue(100000)),
                   "Tweak.plist is larger than 1048576 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// What a script prints on a device with Orlet, with NameClash.dylib filtered in before it or not;
// the process ids left out, which differ between any two devices.
std::string runWith(bool nameClash, const std::string& script) {
    sim::DeviceOptions options;
    // The extra plug-in is filtered into both processes that the scripts exercise, SpringBoard and
    // the Messages extension. Without the flag the options stay at their defaults.
    if (nameClash)
        options.extraPlugins = {{"NameClash",
                                 ORLET_NAME_CLASH,
                                 {"com.apple.springboard", "com.apple.mobilesms.notification"}}};
    sim::Device device(options);
    std::ostringstream out, err;
    std::istringstream lines(script);
    // `EXPECT_EQ` rather than `ASSERT_EQ`, which cannot be used in a function that returns a
    // value. A failed script is reported with its error text, and whatever it printed is still
    // returned.
    EXPECT_EQ(sim::ScriptRunner(device, out, err).run(lines), 0) << err.str();
    return std::regex_replace(out.str(), std::regex(R"("pid":\d+)"), R"("pid":0)");
}

// NameClash exports enabled, darkMode, bannerMode and brightnessSlider (plain and in Orlet's
// namespace) with other values, on load, once every plug-in has started and when asked; Orlet's
// plug-ins keep their own, so every picture, window and figure stays as it is without it.
TEST(NameClash, APluginExportingOrletsNamesChangesNothingOrletDoes) {
    // The clash notification is posted before the battery drops, so the alert appears after
    // NameClash has been asked to set its values again.
    const std::string alert = "boot\n"
                              "show processes\n"
                              "post darwin org.orlet.fixture.clash\n"
                              "battery level=20\n"
                              "wait 0.3\n"
                              "show windows\n"
                              "show system\n";
    // Here the notification comes after the pull-down and before the slide, so the slider's
    // command and the three printed states all follow the clash.
    const std::string banner = "prefs bannerMode=1\n"
                               "boot\n"
                               "activator\n"
                               "pulldown\n"
                               "post darwin org.orlet.fixture.clash\n"
                               "slide brightnessSlider 0.5 in=com.apple.mobilesms.notification\n"
                               "show system\n"
                               "show banner\n"
                               "show panel\n";
    for (const std::string& script : {alert, banner}) {
        std::string without = runWith(false, script), with = runWith(true, script);
        // The fixture is there, in front of Orlet, and the rest is the same.
        std::string plugins = R"("plugins":["NameClash","Orlet"])";
        // Only the alert script prints the process list, so only its output names the plug-ins.
        // That one expected difference is replaced before the comparison; the assertion also
        // guards `replace`, which throws when given the position of a text that was not found.
        if (script == alert) {
            ASSERT_NE(with.find(plugins), std::string::npos) << with;
            with.replace(with.find(plugins), plugins.size(), R"("plugins":["Orlet"])");
        }
        EXPECT_EQ(with, without) << script;
    }
}

} // namespace
