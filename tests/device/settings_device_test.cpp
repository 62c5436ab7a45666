// The Settings app and Orlet's pane on a booted device: what a change through the pane alone does
// to Orlet, the file it writes, the notification it posts, and the pane's bad inputs.

#include "platform/foundation/date.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/replace_file.h"
#include "sim/errors.h"
#include "testing/case_names.h"
#include "testing/device_script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using foundation::Value;
using nlohmann::json;

// Scripts walk through the Settings app on a simulated device, and the tests then read back what
// came of it: the rows on the page, the bytes of the preferences file, the notifications posted
// and the look of Orlet's alert. Most of the state lives in the device, so the helpers ask it
// afresh and the order of script lines matters: what should hold at start is set before boot, and
// a battery going from 25 to 20 brings the alert once the pane has been changed. Parameterized
// fixtures repeat one such walk over tables of values, bundles or damaged lists.
constexpr const char* changed = "com.brennix.OrletPrefs.Changed";
constexpr const char* preferencesFile =
    "/var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist";
constexpr const char* rootList = "/Library/PreferenceBundles/OrletPrefs.bundle/Root.plist";

// Gives the list as a string because place() takes one; building it from both iterators keeps the
// full length whatever bytes are inside.
std::string xmlList(const Value& root) {
    std::vector<std::uint8_t> bytes =
        foundation::serializePropertyList(root, foundation::PlistFormat::Xml);
    return {bytes.begin(), bytes.end()};
}

// Adds the reading side to DeviceScript. None of these helpers keeps a copy between calls, so a
// test can call one before and after a script line and compare.
class SettingsScript : public DeviceScript {
protected:
    // Returns its own copy of the rows, which keeps a loop written directly over cells() valid
    // while it runs.
    json cells() { return answer("settings").at("cells"); }
    // The row of that key on the page shown, null when there is none.
    json cell(const std::string& key) {
        // Rows without a key carry null there, which never equals a string, so they are passed
        // over. The first match is returned.
        for (const json& row : cells())
            if (row.at("key") == key) return row;
        return nullptr;
    }
    // How many times the pane posted its notification.
    long posted() {
        json all = answer("notifications");
        // The sender is checked along with the name, so the same notification posted by another
        // process does not raise the count.
        return std::count_if(all.begin(), all.end(), [](const json& posting) {
            return posting.at("name") == changed && posting.at("from") == "com.apple.Preferences";
        });
    }
    std::optional<std::string> fileBytes() {
        // Reads with a limit of 1 << 20, which is 1,048,576 bytes. No file gives an empty
        // optional, which the tests use to show that nothing was written.
        return platform::readFileAtName(device.root().hostPath(preferencesFile), 1 << 20);
    }
    foundation::Value file() {
        std::optional<std::string> bytes = fileBytes();
        // A missing file and one that does not parse both come back as a null Value. Comparing
        // with a dictionary therefore fails in either case; use fileBytes() to tell them apart.
        if (!bytes) return {};
        return foundation::parsePropertyList({bytes->begin(), bytes->end()}).value_or(Value());
    }
    // A file of the device replaced whole, as a package would place it (never written through the
    // link a temporary device has to the build's own copy).
    void place(const std::string& devicePath, const std::string& bytes) {
        platform::replaceFile(device.root().hostPath(devicePath), bytes);
    }
    // The identifiers of the alert window's toggles, left to right.
    std::vector<std::string> alertToggles() {
        json strip = sim::query(device, "show view flipSwitchScrollView").at("view");
        // Pairs sort by their first member, so putting the frame's x first orders the toggles as
        // they are seen, whatever order the view lists its children in. Children without a text id
        // are left out.
        std::vector<std::pair<double, std::string>> found;
        for (const json& child : strip.at("children"))
            if (child.at("id").is_string())
                found.emplace_back(child.at("frame")[0].get<double>(),
                                   child.at("id").get<std::string>());
        std::sort(found.begin(), found.end());
        std::vector<std::string> identifiers;
        for (const auto& [x, identifier] : found)
            identifiers.push_back(identifier);
        return identifiers;
    }
};

TEST_F(SettingsScript, TheListShowsTheSystemsRowsThenOrletsPane) {
    run({"boot", "settings"});
    json page = answer("settings");
    EXPECT_EQ(page.at("pane"), "Settings");
    json titles = json::array();
    // Groups and other kinds are skipped, so first and last mean the first and last row of these
    // two kinds.
    for (const json& row : page.at("cells"))
        if (row.at("kind") == "link" || row.at("kind") == "switch")
            titles.push_back(row.at("title"));
    // Stops the test here when too few rows came, since front() and back() need a non-empty array.
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles.front(), "Airplane Mode");
    EXPECT_EQ(titles.back(), "Orlet") << "a package's pane comes under the system's own rows";
    run({"tap cell.Orlet"});
    EXPECT_EQ(answer("settings").at("pane"), "Orlet");
    run({"tap back"});
    EXPECT_EQ(answer("settings").at("pane"), "Settings");
}

// The system's rows show the device's own switches: Airplane Mode's switch turns the device's
// airplane-mode switch, which Orlet's toggle then shows; Wi-Fi and Bluetooth say "On" or "Off" as
// the switches stand when the page is shown. Each row's icon is a file the device holds.
TEST_F(SettingsScript, TheSystemRowsShowAndTurnTheDevicesSwitches) {
    // Bluetooth is turned off before the app opens because its row takes the state at the moment
    // the page is shown.
    run({"boot", "switch com.a3tweaks.switch.bluetooth off", "settings"});
    // Finds a row by title, since these checks go by the words on the page. With no such row it
    // returns null, and at() on null throws, so a missing row fails the test.
    auto row = [this](const std::string& title) {
        for (const json& cell : cells())
            if (cell.at("title") == title) return cell;
        return json();
    };
    EXPECT_EQ(row("Airplane Mode").at("kind"), "switch");
    EXPECT_EQ(row("Airplane Mode").at("value"), false);
    EXPECT_EQ(row("Wi-Fi").at("value"), "On");
    EXPECT_EQ(row("Bluetooth").at("value"), "Off");

    // The inner quotes keep a title with a space together as one target.
    run({"tap \"cell.Airplane Mode\""});
    EXPECT_EQ(row("Airplane Mode").at("value"), true);
    json switches = answer("system").at("switches");
    EXPECT_EQ(switches.at("com.a3tweaks.switch.airplane-mode"), true);

    // Turned elsewhere meanwhile, Wi-Fi shows as it stands when the app comes back.
    run({"press home", "switch com.a3tweaks.switch.wifi off", "activator", "wait 0.3"});
    // Looks at the same switch from Orlet's side; the state is read from the name of the image the
    // toggle draws.
    json toggle = sim::query(device, "show view com.a3tweaks.switch.airplane-mode").at("view");
    EXPECT_NE(toggle.at("image").get<std::string>().find("airplane-mode-on"), std::string::npos)
        << "Orlet's toggle shows the switch Settings turned";
    run({"press home", "settings"});
    EXPECT_EQ(row("Wi-Fi").at("value"), "Off");

    for (const char* title : {"Airplane Mode", "Wi-Fi", "Bluetooth", "Battery"}) {
        // The in= part limits the search to the Settings app's views.
        json shown = sim::query(device, std::string("show view \"cell.") + title +
                                            "\" in=com.apple.Preferences")
                         .at("view");
        std::string image;
        for (const json& child : shown.at("children"))
            if (child.contains("image") && child.at("image").is_string()) image = child.at("image");
        EXPECT_TRUE(std::filesystem::is_regular_file(device.root().hostPath(image)))
            << title << ": " << image;
    }
}

TEST_F(SettingsScript, ThePaneShowsEveryKeyWithItsDefault) {
    run({"boot", "settings open Orlet"});
    // A fresh device has no preferences file, so these values must come from the pane's own list.
    // The switch identifiers are compared as a whole array, order included.
    const std::vector<std::pair<const char*, json>> defaults = {
        {"enabled", true},
        {"bannerMode", 0},
        {"pullDown", true},
        {"notifyWhenFull", false},
        {"darkMode", 3},
        {"switchesPerPage", 5},
        {"switchesPerPageNC", 5},
        {"EnabledIdentifiers",
         {"com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
          "com.a3tweaks.switch.bluetooth", "com.a3tweaks.switch.do-not-disturb",
          "com.a3tweaks.switch.rotation-lock"}},
    };
    for (const auto& [key, value] : defaults) {
        // value() supplies null when the field is absent, which matches none of the defaults. If
        // the row itself is absent, cell() is null and value() throws, so the test fails then too.
        EXPECT_EQ(cell(key).value("value", json()), value) << key;
        EXPECT_EQ(cell(key).value("enabled", false), true) << key;
    }
    for (const char* unused : {"customTMB", "estimateTimeLeft", "calculatedBattery"})
        EXPECT_EQ(cell(unused), nullptr) << unused;
    EXPECT_EQ(fileBytes(), std::nullopt) << "showing the pane writes nothing";
}

TEST_F(SettingsScript, BannerModeChosenInThePaneMakesTheNextAlertABulletin) {
    // The mode is chosen after boot and no respring follows, so Orlet has to take up the new value
    // while it runs. The battery starts at 25 so that 20 is a drop.
    run({"battery level=25", "boot", "settings open Orlet", "tap cell.bannerMode",
         "tap choice.bannerMode.1", "battery level=20", "wait 0.5"});
    EXPECT_EQ(answer("bulletins").size(), 1u);
    EXPECT_EQ(sim::query(device, "show view titleLabel").at("view"), nullptr) << "no window";
    EXPECT_EQ(posted(), 1);
}

// Script lines and the pane write the same files; neither may lose what the other wrote.
struct SharedFile {
    // Names the test case, and is also compared in the test to recognize the one row that writes a
    // second domain.
    const char* name;
    std::vector<std::string> lines; // after boot; each row chooses banner mode 1 in the pane
    foundation::Dictionary orlet;   // Orlet's file afterwards, whole
};

class PaneAndScript : public SettingsScript, public ::testing::WithParamInterface<SharedFile> {};

// Ends with a step back to Orlet's page. Used a second time in one script it chooses the mode that
// is already stored, and the expected file stays the same.
const std::vector<std::string> bannerInThePane = {"settings open Orlet", "tap cell.bannerMode",
                                                  "tap choice.bannerMode.1", "tap back"};

// Strings the parts together in the order given, so each table row reads as the sequence in which
// the pane and the script lines take turns.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

TEST_P(PaneAndScript, EveryValueWrittenIsKept) {
    run({"battery level=25", "boot"});
    for (const std::string& line : GetParam().lines)
        sim::execute(device, line);
    // The whole dictionary is compared, so a key lost by the later writer fails, and so does one
    // that nobody asked for.
    EXPECT_EQ(file(), Value(GetParam().orlet));
    // Opens the pane again, because some of the rows end with a script line that changed the file
    // after the page was last shown.
    run({"settings open Orlet"});
    EXPECT_EQ(cell("bannerMode").at("value"), 1) << "the pane shows what the file holds";
    run({"battery level=20", "wait 0.5"});
    EXPECT_EQ(answer("bulletins").size(), 1u) << "Orlet reads the same file";
    std::optional<std::string> colours = platform::readFileAtName(
        device.root().hostPath("/var/mobile/Library/Preferences/com.fennick.colorbanners.plist"),
        1 << 20);
    // The name is a char pointer, so one side is made a std::string to compare the characters and
    // not the addresses.
    bool otherDomain = GetParam().name == std::string("PaneThenAnotherDomain");
    // Checked in both directions: the other domain's file must be there for its own row and must
    // not appear for the rest.
    ASSERT_EQ(colours.has_value(), otherDomain);
    if (otherDomain) {
        EXPECT_EQ(foundation::parsePropertyList({colours->begin(), colours->end()}),
                  Value(foundation::Dictionary{{"BannersEnabled", false}}));
    }
}

// The first two rows reach the same file from opposite orders, so neither writer may work from an
// outdated copy. In PaneThenPrefsDelete darkMode is written, the pane adds bannerMode, then the
// delete removes darkMode alone and pullDown stays. PanePrefsRespringPane puts writes from both
// sides before and after a respring, and three keys must survive.
INSTANTIATE_TEST_SUITE_P(
    Settings, PaneAndScript,
    ::testing::Values(
        SharedFile{"PaneThenPrefs",
                   joined({bannerInThePane, {"prefs darkMode=1"}}),
                   {{"bannerMode", 1}, {"darkMode", 1}}},
        SharedFile{"PrefsThenPane",
                   joined({{"prefs darkMode=1"}, bannerInThePane}),
                   {{"bannerMode", 1}, {"darkMode", 1}}},
        SharedFile{"PaneThenAnotherDomain",
                   joined({bannerInThePane,
                           {"prefs domain=com.fennick.colorbanners BannersEnabled=false"}}),
                   {{"bannerMode", 1}}},
        SharedFile{"PaneThenPrefsDelete",
                   joined({{"prefs darkMode=1 pullDown=true"},
                           bannerInThePane,
                           {"prefs-delete darkMode"}}),
                   {{"bannerMode", 1}, {"pullDown", true}}},
        SharedFile{
            "PaneThenFormat", joined({bannerInThePane, {"prefs-format xml"}}), {{"bannerMode", 1}}},
        SharedFile{"PanePrefsRespringPane",
                   joined({bannerInThePane,
                           {"prefs darkMode=1", "respring"},
                           bannerInThePane,
                           {"prefs notifyWhenFull=true"}}),
                   {{"bannerMode", 1}, {"darkMode", 1}, {"notifyWhenFull", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pane shows the value Orlet uses: a count of toggles below one is none to Orlet, which uses
// its default, so the row shows that default and says nothing is stored for it.
struct PerPage {
    // Kept as text because it goes unchanged into the prefs line, and the case name is made from
    // it too.
    const char* stored;
    int shown;
    bool storedUsed;
};

class StoredOutOfRange : public SettingsScript, public ::testing::WithParamInterface<PerPage> {};

TEST_P(StoredOutOfRange, ThePaneShowsWhatOrletUses) {
    // The value is in the file before boot, so both Orlet and the pane meet it at their first
    // reading.
    run({std::string("prefs switchesPerPage=") + GetParam().stored, "boot", "settings open Orlet"});
    json row = cell("switchesPerPage");
    EXPECT_EQ(row.at("value"), GetParam().shown);
    // The row has a stored field just when the file's number is not the one used: 0 shows 5 and
    // has the field, 7 shows 7 and does not.
    EXPECT_EQ(row.contains("stored"), !GetParam().storedUsed) << row.dump();
}

// 4294967296 is 2 to the power 32, whose low 32 bits are all zero. It counts as out of range like
// 0 and -3 and gives the default 5.
INSTANTIATE_TEST_SUITE_P(Settings, StoredOutOfRange,
                         ::testing::Values(PerPage{"0", 5, false}, PerPage{"-3", 5, false},
                                           PerPage{"4294967296", 5, false}, PerPage{"7", 7, true}),
                         [](const auto& info) {
                             // A test name may not contain a minus sign, so -3 becomes Negative3;
                             // stored + 1 steps over the sign.
                             return std::string(info.param.stored[0] == '-' ? "Negative" : "") +
                                    (info.param.stored[0] == '-' ? info.param.stored + 1
                                                                 : info.param.stored);
                         });

struct Schedule {
    const char* from;
    const char* till;
    bool dark; // at 09:41, when the alert comes
};

class DarkSchedule : public SettingsScript, public ::testing::WithParamInterface<Schedule> {};

TEST_P(DarkSchedule, TimesTypedInThePaneDecideTheAlertsLook) {
    // Mode 2 has to be chosen first, since the two time rows are on the page only in that mode and
    // could not be typed into before.
    run({"battery level=25", "boot", "settings open Orlet", "tap cell.darkMode",
         "tap choice.darkMode.2", "tap back", std::string("type cell.fromDate ") + GetParam().from,
         std::string("type cell.tillDate ") + GetParam().till, "battery level=20", "wait 0.5"});
    // One posting for the mode and one for each of the two times.
    EXPECT_EQ(posted(), 3);
    json title = sim::query(device, "show view titleLabel").at("view");
    ASSERT_NE(title, nullptr);
    // The title's colour stands for the whole look: white text on the dark alert, black on the
    // light one.
    json white = {1, 1, 1, 1}, black = {0, 0, 0, 1};
    EXPECT_EQ(title.at("textColor"), GetParam().dark ? white : black);
}

// At 09:41 the first span is open. The second runs over midnight, so a plain test of from <= now
// <= till would call it closed although 10:00 is still to come. The third starts 19 minutes later.
INSTANTIATE_TEST_SUITE_P(Settings, DarkSchedule,
                         ::testing::Values(Schedule{"09:00", "11:00", true},
                                           Schedule{"22:00", "10:00", true},
                                           Schedule{"10:00", "22:00", false}),
                         [](const auto& info) {
                             return caseName("from ", info.param.from, " till ", info.param.till);
                         });

TEST_F(SettingsScript, ReorderingTheSwitchesChangesTheAlertsRow) {
    // The first tap takes the switch out of the row and the second puts it back, now behind the
    // four that stayed.
    run({"battery level=25", "boot", "settings open Orlet", "tap cell.EnabledIdentifiers",
         "tap choice.EnabledIdentifiers.com.a3tweaks.switch.airplane-mode",
         "tap choice.EnabledIdentifiers.com.a3tweaks.switch.airplane-mode"});
    // Cell 0 is the group with the instructions and cells 1 to 4 are the four untouched switches,
    // so the fifth chosen one is at index 5.
    EXPECT_EQ(answer("settings").at("cells")[5].at("value"), "com.a3tweaks.switch.airplane-mode")
        << "put back at the end of the chosen";
    run({"battery level=20", "wait 0.5"});
    EXPECT_EQ(alertToggles(),
              (std::vector<std::string>{"com.a3tweaks.switch.wifi", "com.a3tweaks.switch.bluetooth",
                                        "com.a3tweaks.switch.do-not-disturb",
                                        "com.a3tweaks.switch.rotation-lock",
                                        "com.a3tweaks.switch.airplane-mode"}));
    // Each of the two taps is a change of its own and is stored and posted separately.
    EXPECT_EQ(posted(), 2);
}

TEST_F(SettingsScript, ThreeSwitchesInTheBannerGiveThreeTogglesInTheLongLook) {
    // The profile is set first, before the device boots. The slider is let go at 2.6, between two
    // steps, and must settle on 3.
    run({"device profile=iphone7", "battery level=25", "boot", "settings open Orlet",
         "tap cell.bannerMode", "tap choice.bannerMode.1", "tap back",
         "slide cell.switchesPerPageNC 2.6 release", "battery level=20", "wait 0.5", "longlook"});
    EXPECT_EQ(cell("switchesPerPageNC").at("value"), 3) << "a segmented slider keeps whole numbers";
    // The long look has to show as many toggles as the rounded value, so this checks that Orlet
    // used the number the pane stored.
    EXPECT_EQ(sim::query(device, "show view togglesView").at("view").at("children").size(), 3u);
    EXPECT_EQ(posted(), 2) << "a slide stores once, where the finger leaves it";
}

TEST_F(SettingsScript, TheFileWrittenIsBinaryWithEachValueTypedAsItsRowGivesIt) {
    // Changes six keys, one for each kind of row the test is after. The time row can be typed into
    // only after darkMode has been set to 2.
    run({"boot", "settings open Orlet", "tap cell.enabled", "tap cell.bannerMode",
         "tap choice.bannerMode.2", "tap back", "slide cell.switchesPerPage 3 release",
         "tap cell.darkMode", "tap choice.darkMode.2", "tap back", "type cell.fromDate 22:30",
         "tap cell.EnabledIdentifiers", "tap choice.EnabledIdentifiers.com.a3tweaks.switch.wifi",
         "tap back"});
    std::optional<std::string> bytes = fileBytes();
    ASSERT_TRUE(bytes);
    // These eight characters open a binary property list; an XML one would begin with text.
    EXPECT_EQ(bytes->substr(0, 8), "bplist00");
    Value written = file();
    ASSERT_TRUE(written.dictionary());
    const std::vector<std::pair<const char*, Value::Kind>> kinds = {
        {"enabled", Value::Kind::Boolean},         {"bannerMode", Value::Kind::Integer},
        {"switchesPerPage", Value::Kind::Integer}, {"darkMode", Value::Kind::Integer},
        {"fromDate", Value::Kind::Date},           {"EnabledIdentifiers", Value::Kind::Array},
    };
    for (const auto& [key, kind] : kinds)
        EXPECT_EQ(written.objectForKey(key).kind(), kind) << key;
    // With each kind checked above, an equal count proves there is no further key, such as a
    // default written along with the changes.
    EXPECT_EQ(written.dictionary()->size(), kinds.size()) << "only what the user changed";
    EXPECT_EQ(written.objectForKey("bannerMode"), Value(2));
    EXPECT_EQ(written.objectForKey("switchesPerPage"), Value(3));
    // Held in a variable because chosen is a pointer obtained from it and must not outlive it.
    Value identifiers = written.objectForKey("EnabledIdentifiers");
    const foundation::Array* chosen = identifiers.array();
    ASSERT_TRUE(chosen);
    // The five defaults less Wi-Fi, which the single tap took out.
    EXPECT_EQ(chosen->size(), 4u);
    EXPECT_TRUE(std::all_of(chosen->begin(), chosen->end(),
                            [](const Value& identifier) { return identifier.isText(); }));
    EXPECT_EQ(cell("fromDate").at("value"), "22:30");
    EXPECT_EQ(posted(), 6);
    // Lists the real folder on the host, so a temporary file left behind by the write would appear
    // next to the expected one.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(
             device.root().hostPath("/var/mobile/Library/Preferences")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"com.brennix.OrletPrefs.plist"})
        << "no half-written file beside it";
}

TEST_F(SettingsScript, WhatChangesNothingWritesAndPostsNothing) {
    // Both actions land on the value already in force: mode 0 and five switches are the defaults
    // the pane shows when there is no file.
    run({"boot", "settings open Orlet", "tap cell.bannerMode", "tap choice.bannerMode.0",
         "tap back", "slide cell.switchesPerPage 5 release"});
    EXPECT_EQ(fileBytes(), std::nullopt);
    EXPECT_EQ(posted(), 0);
    EXPECT_THROW(run({"type cell.tillDate 25:00"}), sim::ScriptError) << "no such time of day";
    EXPECT_EQ(cell("tillDate"), nullptr) << "shown only on a schedule";
    // Brings the tillDate row onto the page, so that the next line is refused for its text and not
    // for lack of a row.
    run({"tap cell.darkMode", "tap choice.darkMode.2", "tap back"});
    // Caught by hand to compare the wording. The message includes the time the row still shows,
    // which tells that the refused text did not replace it.
    try {
        run({"type cell.tillDate 7pm"});
        ADD_FAILURE() << "7pm was taken";
    } catch (const sim::ScriptError& error) {
        EXPECT_STREQ(error.what(), "cell.tillDate does not take 7pm (it shows 00:00)");
    }
    // The one posting belongs to darkMode; the refused time adds none.
    EXPECT_EQ(posted(), 1);
}

TEST_F(SettingsScript, TheScheduleRowsShowOnlyWhileTheDarkLookIsOnASchedule) {
    for (int mode : {1, 2, 3, 7}) {
        // A new device for each mode, so no value or open page carries over from the mode before.
        sim::Device fresh;
        sim::execute(fresh, "prefs darkMode=" + std::to_string(mode));
        sim::execute(fresh, "boot");
        sim::execute(fresh, "settings open Orlet");
        std::vector<std::string> keys;
        // answer() would ask the fixture's own device, so this one is queried directly and the
        // page is taken out from under its settings key.
        json page = sim::query(fresh, "show settings");
        for (const json& row : page.at("settings").at("cells"))
            if (row.at("key").is_string()) keys.push_back(row.at("key").get<std::string>());
        // The two rows must agree: tillDate is compared with what was found for fromDate, so one
        // coming without the other fails.
        bool shown = std::find(keys.begin(), keys.end(), "fromDate") != keys.end();
        EXPECT_EQ(shown, mode == 2) << mode;
        EXPECT_EQ(std::find(keys.begin(), keys.end(), "tillDate") != keys.end(), shown) << mode;
    }
}

// The pane's controller puts the rows that apply only now on the page and takes them off again,
// each in its place (the respring note is a group of a footer alone).
TEST_F(SettingsScript, TheScheduleRowsAndTheRespringNoteComeAndGoWithTheirRows) {
    // Reduces each row to one word: its key, else its title, and for a group either footer or
    // group depending on whether it has text. Position and presence can then be compared as a
    // plain list.
    auto rows = [this] {
        std::vector<std::string> shown;
        for (const json& row : cells())
            shown.push_back(row.at("key").is_string()     ? row.at("key").get<std::string>()
                            : row.at("kind") != "group"   ? row.at("title").get<std::string>()
                            : row.at("value").is_string() ? "footer"
                                                          : "group");
        return shown;
    };
    // The page as it is with no stored values. The footer after darkMode belongs here, so a second
    // footer appears when enabled is turned off.
    const std::vector<std::string> plain = {
        "group", "enabled",  "group",  "bannerMode",         "pullDown",        "notifyWhenFull",
        "group", "darkMode", "footer", "EnabledIdentifiers", "switchesPerPage", "switchesPerPageNC",
        "group", "Respring"};
    // Builds an expected page by inserting rows right behind a named one. The name must occur in
    // plain, because one is added to what find() returns. With enabled and footer the list begins
    // group, enabled, footer, group.
    auto with = [&](const char* after, std::vector<std::string> added) {
        std::vector<std::string> expected = plain;
        auto at = std::find(expected.begin(), expected.end(), after) + 1;
        expected.insert(at, added.begin(), added.end());
        return expected;
    };
    struct Step {
        const char* lines;
        std::vector<std::string> rows;
    };
    // The steps share one device and build on each other: the second tap on enabled undoes the
    // first, and the last step turns the schedule on again after it was taken off.
    const std::vector<Step> steps = {
        {"settings open Orlet", plain},
        {"tap cell.darkMode;tap choice.darkMode.2;tap back",
         with("darkMode", {"fromDate", "tillDate"})},
        {"tap cell.darkMode;tap choice.darkMode.1;tap back", plain},
        {"tap cell.enabled", with("enabled", {"footer"})},
        {"tap cell.enabled", plain},
        {"tap cell.darkMode;tap choice.darkMode.2", with("darkMode", {"fromDate", "tillDate"})},
    };
    run({"boot"});
    for (const Step& step : steps) {
        std::string lines = step.lines;
        // Splits at semicolons. When none is left, find() gives npos and min() cuts it to the
        // length. For the 16 characters of a single command, end is 16, the whole text runs, and
        // start becomes 17, which ends the loop.
        for (std::size_t start = 0, end = 0; start <= lines.size(); start = end + 1) {
            end = std::min(lines.find(';', start), lines.size());
            run({lines.substr(start, end - start)});
        }
        // The last step stops on the page of choices, so the test goes back by itself; this also
        // shows that the rows are right when the page returns later.
        if (answer("settings").at("pane") != "Orlet") run({"tap back"});
        EXPECT_EQ(rows(), step.rows) << step.lines;
    }
    EXPECT_EQ(cell("fromDate").at("kind"), "time");
    EXPECT_EQ(cell("fromDate").at("value"), "00:00");
}

// A time is kept as the date it is on the device's day, in the device's zone, as Orlet reads it;
// the switch order as the identifiers in the order chosen.
TEST_F(SettingsScript, TheTimesAndTheSwitchOrderStoreTheirValuesAsOrletReadsThem) {
    // The zone is set before boot. Wi-Fi is tapped twice and moves to the end, Airplane Mode once
    // and is out, which leaves Bluetooth, Do Not Disturb, rotation lock and Wi-Fi.
    run({"device tz=Asia/Kolkata", "boot", "settings open Orlet", "tap cell.darkMode",
         "tap choice.darkMode.2", "tap back", "type cell.fromDate 22:30",
         "type cell.tillDate 06:05", "tap cell.EnabledIdentifiers",
         "tap choice.EnabledIdentifiers.com.a3tweaks.switch.wifi",
         "tap choice.EnabledIdentifiers.com.a3tweaks.switch.wifi",
         "tap choice.EnabledIdentifiers.com.a3tweaks.switch.airplane-mode"});
    Value written = file();
    // Kolkata is five and a half hours ahead of UTC, so 22:30 there is 17:00 UTC and 06:05 is
    // 00:35 UTC. A time stored as if typed in UTC would miss both.
    EXPECT_EQ(written.objectForKey("fromDate"),
              Value(foundation::momentOf({2017, 1, 9, 22, 30, 0}, "Asia/Kolkata")));
    EXPECT_EQ(written.objectForKey("tillDate"),
              Value(foundation::momentOf({2017, 1, 9, 6, 5, 0}, "Asia/Kolkata")));
    EXPECT_EQ(written.objectForKey("EnabledIdentifiers"),
              Value(foundation::Array{
                  "com.a3tweaks.switch.bluetooth", "com.a3tweaks.switch.do-not-disturb",
                  "com.a3tweaks.switch.rotation-lock", "com.a3tweaks.switch.wifi"}));
    // The instructions take index 0, the four chosen switches 1 to 4, and the ones not chosen
    // start at 5.
    json page = cells();
    ASSERT_GE(page.size(), 3u);
    EXPECT_EQ(page[0].at("value"), "Tap a switch to take it out of the row; tap it again to put it "
                                   "at the end. With none chosen, Orlet shows the first five.");
    EXPECT_EQ(page[1].at("value"), "com.a3tweaks.switch.bluetooth") << "the chosen come first";
    EXPECT_EQ(page[4].at("value"), "com.a3tweaks.switch.wifi");
    EXPECT_EQ(page[4].at("checked"), true);
    EXPECT_EQ(page[5].at("checked"), false) << "then the others";
    run({"tap back"});
    // Back on the pane, the stored dates must turn into the times that were typed, so the zone is
    // applied when reading as well as when writing.
    EXPECT_EQ(cell("fromDate").at("value"), "22:30");
    EXPECT_EQ(cell("tillDate").at("value"), "06:05");
    EXPECT_EQ(cell("EnabledIdentifiers").at("value").size(), 4u);
}

// Panes of other packages: one of its Root.plist alone, which PreferenceLoader's own controller
// shows, and one whose controller is the bare PSListController, which loads nothing, as on a phone.
struct OtherPane {
    // Serves as the bundle's folder name, the loader entry's file name and the title of the link
    // that the script opens.
    const char* name;
    Value info; // its bundle's Info.plist
    std::vector<std::string> rows;
};

class OtherPanes : public SettingsScript, public ::testing::WithParamInterface<OtherPane> {};

TEST_P(OtherPanes, ShowWhatTheirControllerAnswers) {
    const std::string bundle = std::string("/Library/PreferenceBundles/") + GetParam().name;
    // Both cases get this same list, so a difference in the rows can come only from the controller
    // named in Info.plist.
    foundation::Array items = {
        Value(foundation::Dictionary{{"cell", Value("PSGroupCell")}, {"label", Value("Level")}}),
        Value(foundation::Dictionary{{"cell", Value("PSSwitchCell")},
                                     {"key", Value("loud")},
                                     {"label", Value("Loud")},
                                     {"default", Value(false)},
                                     {"defaults", Value("com.example.other")}}),
    };
    // The bundle's folder is new to the device and has to exist before files are placed in it.
    std::filesystem::create_directories(device.root().hostPath(bundle + ".bundle"));
    place(bundle + ".bundle/Root.plist",
          xmlList(Value(foundation::Dictionary{{"items", Value(items)}})));
    place(bundle + ".bundle/Info.plist", xmlList(GetParam().info));
    // This entry ties the pane to Settings: its bundle value names the folder made above, and its
    // label is what settings open looks for.
    place(std::string("/Library/PreferenceLoader/Preferences/") + GetParam().name + ".plist",
          xmlList(Value(foundation::Dictionary{
              {"entry", Value(foundation::Dictionary{{"bundle", Value(GetParam().name)},
                                                     {"cell", Value("PSLinkCell")},
                                                     {"label", Value(GetParam().name)}})}})));
    run({"boot", std::string("settings open ") + GetParam().name});
    json page = answer("settings");
    EXPECT_EQ(page.at("pane"), GetParam().name);
    std::vector<std::string> rows;
    for (const json& row : page.at("cells"))
        rows.push_back(row.at("kind").get<std::string>() + " " +
                       row.at("title").get<std::string>());
    EXPECT_EQ(rows, GetParam().rows);
    // The bare controller shows no row, so there is nothing to tap and no file to expect.
    if (rows.empty()) return;
    run({"tap cell.loud"});
    // The file is named after the row's own defaults value, not after the bundle. One tap turns
    // the default false into true.
    std::optional<std::string> bytes = platform::readFileAtName(
        device.root().hostPath("/var/mobile/Library/Preferences/com.example.other.plist"), 1 << 20);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(foundation::parsePropertyList({bytes->begin(), bytes->end()}),
              Value(foundation::Dictionary{{"loud", Value(true)}}));
}

// PlistOnly names no principal class and gets its list shown; BareController names
// PSListController and stays empty although its bundle holds the same Root.plist.
INSTANTIATE_TEST_SUITE_P(
    Settings, OtherPanes,
    ::testing::Values(
        OtherPane{"PlistOnly",
                  Value(foundation::Dictionary{{"CFBundleIdentifier", Value("com.example.other")}}),
                  {"group Level", "switch Loud"}},
        OtherPane{"BareController",
                  Value(foundation::Dictionary{{"NSPrincipalClass", Value("PSListController")}}),
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsScript, EnabledOffSaysItWaitsForARespringWhichTheRespringRowGives) {
    run({"boot", "settings open Orlet"});
    // Searches for the words because the dark look's footer is a group with text too, and would
    // otherwise be taken for the note.
    auto note = [&] {
        for (const json& row : cells())
            if (row.at("kind") == "group" && row.at("value").is_string() &&
                row.at("value").get<std::string>().find("next respring") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_FALSE(note());
    run({"tap cell.enabled"});
    EXPECT_TRUE(note());
    // Turning Enabled off does not unload what is already running; the hooks must be gone only
    // after the respring below.
    EXPECT_FALSE(sim::query(device, "show hooks").at("hooks").empty()) << "still installed";
    json before = answer("processes");
    run({"tap cell.Respring"});
    json after = answer("processes");
    // A process id changes when a process is started anew, so comparing it before and after tells
    // a real restart from one that merely redrew the screen.
    auto springBoardPid = [](const json& processes) {
        for (const json& process : processes)
            if (process.at("bundle") == "com.apple.springboard") return process.at("pid");
        return json();
    };
    EXPECT_NE(springBoardPid(after), springBoardPid(before)) << "SpringBoard started again";
    EXPECT_TRUE(sim::query(device, "show hooks").at("hooks").empty());
    EXPECT_EQ(answer("settings").at("pane"), "Orlet") << "Settings goes on";
}

TEST_F(SettingsScript, UninstallingThePackageRemovesThePane) {
    // Removed before boot, so neither Orlet nor its pane is ever loaded in this run.
    run({"uninstall com.brennix.orlet", "boot", "settings"});
    for (const json& row : cells())
        EXPECT_NE(row.at("title"), "Orlet");
    // The script line has to be refused with this exact message, so reaching ADD_FAILURE means
    // that a pane opened.
    try {
        run({"settings open Orlet"});
        ADD_FAILURE() << "a pane that is gone opened";
    } catch (const sim::ScriptError& error) {
        EXPECT_STREQ(error.what(), "Settings has no pane Orlet (no package installs one)");
    }
}

struct BadList {
    const char* name;
    std::optional<std::string> bytes; // none: the list is removed
    // The middle of the sentence shown in the row; the test puts the opening words before it and
    // the full stop after it.
    const char* says;
    // Zero leaves the file at the length of its bytes.
    std::uintmax_t size = 0; // the file's size, when its bytes are zeros past them
};

class BadSpecifierList : public SettingsScript, public ::testing::WithParamInterface<BadList> {};

TEST_P(BadSpecifierList, ShowsAnEmptyPaneWithOneRowSayingSo) {
    // Bytes are written before boot and then stretched if a size is given; without bytes the list
    // is removed, so that the pane stays listed but has nothing to read.
    if (GetParam().bytes) {
        place(rootList, *GetParam().bytes);
        if (GetParam().size)
            std::filesystem::resize_file(device.root().hostPath(rootList), GetParam().size);
    } else
        run({std::string("remove ") + rootList});
    run({"boot", "settings open Orlet"});
    json page = answer("settings");
    EXPECT_EQ(page.at("pane"), "Orlet");
    // The count is asserted because the next lines index the second cell.
    ASSERT_EQ(page.at("cells").size(), 2u);
    EXPECT_EQ(page.at("cells")[1].at("kind"), "plain");
    EXPECT_EQ(page.at("cells")[1].at("title"),
              std::string("This pane has no settings to show: its list ") + GetParam().says + ".");
    // Opens the pane a second time to show that a list that could not be used does not stop the
    // app or add rows on each visit.
    run({"tap back", "tap cell.Orlet"});
    EXPECT_EQ(answer("settings").at("cells").size(), 2u) << "the app goes on";
}

// The cases fail at successive stages: no file, text that breaks off, a root that is an array, a
// size over the limit, and items that are text. 250u << 20 is 262,144,000 bytes against a limit of
// 1,048,576.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadSpecifierList,
    ::testing::Values(
        BadList{"Missing", std::nullopt, "is missing"},
        BadList{"NoPropertyList", std::string("<plist><dict><key>items"), "cannot be read"},
        BadList{"ArrayRoot", xmlList(Value(foundation::Array{Value(1)})),
                "is not a list of settings"},
        // Measured before it is read: a small package may unpack to this much.
        BadList{"FarTooLarge", std::string("<plist>"), "is larger than 1024 KiB", 250u << 20},
        BadList{"ItemsNotAnArray",
                xmlList(Value(foundation::Dictionary{{"items", Value("switches")}})),
                "is not a list of settings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsScript, UnknownKindsAreDrawnAsPlainRowsBesideTheKnownOnes) {
    // Five entries give four rows: the wheel and the entry without a kind become plain ones, while
    // the bare string is not a dictionary and gives no row.
    foundation::Array items = {
        Value(foundation::Dictionary{{"cell", Value("PSGroupCell")}, {"label", Value("Odd")}}),
        Value(foundation::Dictionary{{"cell", Value("PSSpinningWheelCell")},
                                     {"label", Value("A wheel")}}),
        Value(foundation::Dictionary{{"label", Value("No kind")}}),
        Value("not a specifier"),
        Value(foundation::Dictionary{{"cell", Value("PSSwitchCell")},
                                     {"key", Value("pullDown")},
                                     {"label", Value("Controls")},
                                     {"default", Value(true)},
                                     {"defaults", Value("com.brennix.OrletPrefs")}}),
    };
    place(rootList, xmlList(Value(foundation::Dictionary{{"items", Value(items)}})));
    run({"boot", "settings open Orlet"});
    json kinds = json::array();
    for (const json& row : cells())
        kinds.push_back(row.at("kind").get<std::string>() + " " +
                        row.at("title").get<std::string>());
    EXPECT_EQ(kinds, (json{"group Odd", "plain A wheel", "plain No kind", "switch Controls"}));
    // The plain row is tapped as well, and the file afterwards holds pullDown alone, so that tap
    // stored nothing.
    run({"tap 'cell.A wheel'", "tap cell.pullDown"});
    EXPECT_EQ(file(), Value(foundation::Dictionary{{"pullDown", Value(false)}}));
    EXPECT_EQ(posted(), 0) << "a row without PostNotification posts nothing";
}

TEST_F(SettingsScript, ADamagedFileShowsTheDefaultsAndIsReplacedOnlyByAChange) {
    // The header is that of a binary list but the rest is not, so the file looks right until it is
    // parsed. The space after \x02 also ends that escape.
    const std::string damaged = "bplist00\x01\x02 not a property list";
    place(preferencesFile, damaged);
    run({"boot", "settings open Orlet"});
    EXPECT_EQ(cell("bannerMode").at("value"), 0);
    EXPECT_EQ(cell("enabled").at("value"), true);
    // Opens the page of choices and leaves it without choosing, which must not count as a change.
    run({"tap cell.darkMode", "tap back"});
    EXPECT_EQ(fileBytes(), damaged) << "looking changes nothing";
    run({"tap cell.notifyWhenFull"});
    // The new file holds the one changed key. The defaults shown in place of the unreadable values
    // are not written with it.
    EXPECT_EQ(file(), Value(foundation::Dictionary{{"notifyWhenFull", Value(true)}}));
    EXPECT_EQ(posted(), 1);
}

} // namespace
