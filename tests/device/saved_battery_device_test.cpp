// A real phone's battery on the device: `device battery-status=FILE` (the status dictionary a
// phone's power source reports, as SpringBoard receives it on iOS 9) and `device
// battery-registry=FILE` (the registry text Orlet's gauge reader reads on iOS 10), from fixtures
// written with figures of real phones, read back through the alert's details.

#include "platform/foundation/plist.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/battery_device.h"
#include "testing/device_folder.h"
#include "testing/files.h"
#include "tests/device/registry_of.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path fixtures = ORLET_BATTERY_FIXTURES;

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The six detail rows of Orlet's alert, raised by the level falling to 10 %.
std::vector<std::string> alertDetails(sim::Device& device) {
    sim::execute(device, "boot");
    sim::execute(device, "battery level=10");
    sim::execute(device, "wait 1");
    EXPECT_EQ(sim::query(device, "show view titleLabel")["view"]["text"], "Low Battery");
    std::vector<std::string> details;
    for (const char* row :
         {"currentAmps", "maxAmps", "designAmps", "temprature", "cycles", "wearLevel"})
        details.push_back(sim::query(device, std::string("show view ") + row)["view"]["text"]);
    return details;
}

using Details = std::vector<std::string>;

// The published design capacities of an iPhone 6s (1715 mAh), an iPhone 6 (1810 mAh) and an
// iPhone 7 (1960 mAh), with the wear, charge, temperature and cycles of phones two or three
// years old.
const Details iPhone6s = {"Current Capacity: 262 mAh",
                          "Max Capacity: 1456 mAh",
                          "Design Capacity: 1715 mAh",
                          "Temperature: 31.5°C",
                          "Cycles: 612",
                          "Wear Level: 15%"};
const Details iPhone6 = {"Current Capacity: 167 mAh",
                         "Max Capacity: 1392 mAh",
                         "Design Capacity: 1810 mAh",
                         "Temperature: 28.8°C",
                         "Cycles: 873",
                         "Wear Level: 23%"};
const Details iPhone7 = {"Current Capacity: 347 mAh",
                         "Max Capacity: 1784 mAh",
                         "Design Capacity: 1960 mAh",
                         "Temperature: 29.9°C",
                         "Cycles: 189",
                         "Wear Level: 9%"};

TEST(SavedBattery, TheAlertsDetailsShowWhatAPhonesFiguresGive) {
    ScratchFolder scratch{"saved-battery"};
    // The binary form of the same status, as a phone also writes it.
    std::optional<foundation::Value> status =
        foundation::parsePropertyList(fileBytes(fixtures / "iphone6s-ios9-status.plist"));
    ASSERT_TRUE(status);
    std::vector<std::uint8_t> binary =
        foundation::serializePropertyList(*status, foundation::PlistFormat::Binary);
    write(scratch / "iphone6s.bplist", std::string(binary.begin(), binary.end()));

    struct Case {
        std::string device;
        Details details;
    } cases[] = {
        {"profile=iphone6 model=iPhone8,1 battery-status=" +
             (fixtures / "iphone6s-ios9-status.plist").string(),
         iPhone6s},
        {"profile=iphone6 model=iPhone8,1 battery-status=" + (scratch / "iphone6s.bplist").string(),
         iPhone6s},
        {"profile=iphone6 battery-status=" + (fixtures / "iphone6-ios9-status.txt").string(),
         iPhone6},
        {"profile=iphone7 battery-registry=" + (fixtures / "iphone7-ios10-registry.txt").string(),
         iPhone7},
        // On iOS 10 a status saved from a phone reaches Orlet through the registry tool.
        {"profile=iphone7 battery-status=" + (fixtures / "iphone6s-ios9-status.plist").string(),
         iPhone6s},
    };
    for (const Case& test : cases) {
        sim::Device device;
        sim::execute(device, "device " + test.device);
        EXPECT_EQ(alertDetails(device), test.details) << test.device;
    }
}

// Orlet reads what SpringBoard receives with the platform's conversions: texts, reals and dates
// where numbers belong, and entries missing, give what they give on the phone, not the model's
// figures.
TEST(SavedBattery, ValuesOfOtherTypesAreReadWithThePlatformsConversions) {
    ScratchFolder scratch{"saved-battery"};
    foundation::Dictionary entries{
        {"CurrentCapacity", foundation::Value("18 %")},
        {"AppleRawCurrentCapacity", foundation::Value(" 301")},
        {"AppleRawMaxCapacity", foundation::Value(1500.9)},
        {"DesignCapacity", foundation::Value(foundation::Date{1000})},
        {"Temperature", foundation::Value("3050.7")},
        {"ExternalConnected", foundation::Value("no")},
    };
    std::vector<std::uint8_t> xml =
        foundation::serializePropertyList(foundation::Value(entries), foundation::PlistFormat::Xml);
    write(scratch / "odd.plist", std::string(xml.begin(), xml.end()));
    sim::Device device;
    sim::execute(device,
                 "device profile=iphone6 battery-status=" + (scratch / "odd.plist").string());
    EXPECT_EQ(sim::query(device, "show battery")["battery"]["level"], 18);
    EXPECT_EQ(alertDetails(device), (Details{"Current Capacity: 301 mAh", "Max Capacity: 1500 mAh",
                                             "Design Capacity: 0 mAh", "Temperature: 30.5°C",
                                             "Cycles: 0", "Wear Level: -inf%"}));
}

// A later `battery` line changes what it names and nothing else: entries Orlet never reads stay,
// and so does every other line of the saved registry text.
TEST(SavedBattery, LaterBatteryLinesChangeOnlyWhatTheyName) {
    fs::path registry = fixtures / "iphone7-ios10-registry.txt";
    sim::Device device;
    sim::execute(device, "device model=iPhone9,1 battery-registry=" + registry.string());
    sim::execute(device, "boot");
    EXPECT_EQ(registryOf(device), fileText(registry));
    sim::execute(device, "battery charging=yes cycles=190 design=2000");
    std::string expected = fileText(registry);
    for (auto [from, to] : {std::pair{"\"ExternalConnected\" = No", "\"ExternalConnected\" = Yes"},
                            {"\"IsCharging\" = No", "\"IsCharging\" = Yes"},
                            {"\"CycleCount\" = 189", "\"CycleCount\" = 190"},
                            {"      \"DesignCapacity\" = 1960", "      \"DesignCapacity\" = 2000"}})
        expected.replace(expected.find(from), std::string(from).size(), to);
    EXPECT_EQ(registryOf(device), expected);
    nlohmann::json battery = sim::query(device, "show battery")["battery"];
    EXPECT_EQ(battery["charging"], true);
    EXPECT_EQ(battery["saved"]["form"], "registry");
    EXPECT_EQ(battery["saved"]["entries"]["BatterySerialNumber"], "\"F5D7281A3XGHK9LAQ\"");
    EXPECT_EQ(sim::query(device, "show system")["system"]["battery"],
              nlohmann::json::parse(R"({"level":19,"onAC":true})"));

    sim::Device phone;
    sim::execute(phone, "device profile=iphone6 model=iPhone8,1 battery-status=" +
                            (fixtures / "iphone6s-ios9-status.plist").string());
    sim::execute(phone, "battery level=15 temperature=3300");
    nlohmann::json saved = sim::query(phone, "show battery")["battery"]["saved"];
    EXPECT_EQ(saved["entries"]["CurrentCapacity"], 15);
    EXPECT_EQ(saved["entries"]["Temperature"], 3300);
    EXPECT_EQ(saved["entries"]["AppleRawCurrentCapacity"], 262); // not moved with the level
    EXPECT_EQ(saved["entries"]["BootVoltage"], 3912);            // unknown to Orlet, kept
    EXPECT_EQ(saved["entries"].size(), 16u);
}

TEST(SavedBattery, RefusesWhatHoldsNoBattery) {
    ScratchFolder scratch{"saved-battery"};
    write(scratch / "array.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><integer>1</integer></array></plist>)");
    write(scratch / "notes.txt", "charged it last night\n");
    fs::create_directories(scratch / "folder");
    std::string status = (fixtures / "iphone6s-ios9-status.plist").string();
    struct Case {
        std::string line;
        std::string message; // a part of the bad line's message
    } cases[] = {
        {"device battery-status=" + (scratch / "missing.plist").string(), "missing.plist"},
        {"device battery-status=" + (scratch / "folder").string(), "folder"},
        {"device battery-status=" + (scratch / "notes.txt").string(),
         "notes.txt is no property list"},
        {"device battery-status=" + (scratch / "array.plist").string(), "holds no dictionary"},
        {"device battery-registry=" + (scratch / "notes.txt").string(),
         "notes.txt holds no registry property"},
        {"device battery-status=", "battery-status= takes a file"},
        {"device battery-status=" + status + " battery-registry=" + status,
         "the battery comes from one place"},
        {"device battery=host battery-status=" + status, "the battery comes from one place"},
    };
    for (const Case& test : cases) {
        sim::Device device;
        try {
            sim::execute(device, test.line);
            ADD_FAILURE() << test.line << " was taken";
        } catch (const sim::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
                << test.line << ": " << error.what();
        }
    }
    sim::Device device;
    sim::execute(device, "battery level=50");
    EXPECT_THROW(sim::execute(device, "device battery-status=" + status), sim::ScriptError);
}

// A file named relative to the script is found beside it, as prefs-raw's is.
TEST(SavedBattery, FindsItsFileBesideTheScript) {
    sim::DeviceOptions options;
    options.scriptFolder = fixtures.string();
    sim::Device device(options);
    sim::execute(
        device, "device profile=iphone6 model=iPhone8,1 battery-status=iphone6s-ios9-status.plist");
    EXPECT_EQ(sim::query(device, "show battery")["battery"]["designCapacity"], 1715);
}

} // namespace
