// The battery and the wall clock of a booted device: the script's `battery`, `clock` and `device
// battery=host`, as SpringBoard, the registry tool and Orlet's gauge reader see them.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/battery_device.h"
#include "tests/device/registry_of.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Looks for one whole line of the registry tool's output, with its six-space indent and both line
// ends. The closing line end keeps 100 from matching 1000, and the quote before the name keeps
// CurrentCapacity from matching AppleRawCurrentCapacity. A property printed at another depth is
// not found. The tests below set a battery by script or host folder and check it here and in
// SpringBoard's own view.
bool prints(const std::string& registry, const std::string& property, const std::string& value) {
    return registry.find("\n      \"" + property + "\" = " + value + "\n") != std::string::npos;
}

TEST(DeviceBattery, StartsFullAndIdleForItsModel) {
    sim::Device device;
    sim::execute(device, "device model=iPhone7,2");
    sim::execute(device, "boot");
    nlohmann::json system = sim::query(device, "show system")["system"];
    // The whole object is compared, so a further field in the answer would fail here too.
    EXPECT_EQ(system["battery"], nlohmann::json::parse(R"({"level":100,"onAC":false})"));
    std::string registry = registryOf(device);
    EXPECT_TRUE(prints(registry, "DesignCapacity", "1810")) << registry;
    EXPECT_TRUE(prints(registry, "CurrentCapacity", "100"));
    EXPECT_TRUE(prints(registry, "IsCharging", "No"));
}

TEST(DeviceBattery, FollowsTheScriptInSpringBoardAndTheRegistry) {
    sim::Device device;
    // Given before boot, this sets the first state without a message to SpringBoard; the list of
    // actions checked further down holds only the later change.
    sim::execute(device, "battery level=15 cycles=321"); // the starting battery
    sim::execute(device, "boot");
    EXPECT_EQ(sim::query(device, "show system")["system"]["battery"]["level"], 15);
    EXPECT_TRUE(prints(registryOf(device), "CycleCount", "321"));

    // Four values change in one line, yet SpringBoard gets a single message. The cycle count is
    // not named and has to keep its 321.
    sim::execute(device, "battery level=42 charging=yes amperage=-300 temperature=945");
    nlohmann::json system = sim::query(device, "show system")["system"];
    EXPECT_EQ(system["battery"], nlohmann::json::parse(R"({"level":42,"onAC":true})"));
    // SpringBoard received the change as a message, through Orlet's replacement.
    EXPECT_EQ(system["actions"], nlohmann::json::parse(R"(["batteryStatusDidChange"])"));
    std::string registry = registryOf(device);
    EXPECT_TRUE(prints(registry, "CurrentCapacity", "42"));
    // A negative current is printed as an unsigned 64-bit number: 2^64 - 300 =
    // 18446744073709551316.
    EXPECT_TRUE(prints(registry, "InstantAmperage", "18446744073709551316"));
    EXPECT_TRUE(prints(registry, "Temperature", "945"));
    EXPECT_TRUE(prints(registry, "CycleCount", "321"));
    // The script's charging=yes shows up here as well as in onAC.
    EXPECT_TRUE(prints(registry, "ExternalConnected", "Yes"));
}

TEST(DeviceBattery, TakesTheHostsBatteryFromAPowerSupplyFolder) {
    // Declared before the device, so the folder is removed only after the device is gone.
    ScratchFolder supplies{"host-battery"};
    // The mains supply is offline, in agreement with the battery's Discharging, and so onAC is
    // false below.
    writeSupply(supplies / "AC", {{"type", "Mains"}, {"online", "0"}});
    writeSupply(supplies / "BAT0", {{"type", "Battery"},
                                    {"status", "Discharging"},
                                    {"capacity", "37"},
                                    {"charge_now", "1700000"},
                                    {"charge_full", "4600000"},
                                    {"charge_full_design", "5200000"},
                                    {"current_now", "850000"},
                                    {"cycle_count", "412"},
                                    {"temp", "298"}});
    sim::Device device;
    sim::execute(device, "device power-supply=" + supplies.string());
    sim::execute(device, "boot");
    EXPECT_EQ(sim::query(device, "show system")["system"]["battery"],
              nlohmann::json::parse(R"({"level":37,"onAC":false})"));
    std::string registry = registryOf(device);
    // The folder counts in millionths and the registry in thousandths: 1700000 becomes 1700.
    EXPECT_TRUE(prints(registry, "AppleRawCurrentCapacity", "1700")) << registry;
    EXPECT_TRUE(prints(registry, "AppleRawMaxCapacity", "4600"));
    EXPECT_TRUE(prints(registry, "DesignCapacity", "5200"));
    // current_now has no sign; the status Discharging makes it negative. 850000 becomes -850, and
    // the unsigned subtraction wraps to 2^64 - 850, the form the registry prints.
    EXPECT_TRUE(prints(registry, "InstantAmperage", std::to_string(std::uint64_t(0) - 850)));
    EXPECT_TRUE(prints(registry, "CycleCount", "412"));
    // Tenths of a degree become hundredths: 298 is 29.8 degrees, printed as 2980.
    EXPECT_TRUE(prints(registry, "Temperature", "2980"));
}

TEST(DeviceClock, StartsAt941AndFollowsClockAndWait) {
    sim::Device device;
    sim::execute(device, "device tz=America/New_York");
    sim::execute(device, "boot");
    EXPECT_EQ(sim::query(device, "show system")["system"]["clock"], "2017-01-09 09:41:00");
    // Ninety seconds after 23:59:00 is 00:00:30, so the step has to carry through minutes and
    // hours into the date.
    sim::execute(device, "clock 23:59");
    sim::execute(device, "wait 90");
    EXPECT_EQ(sim::query(device, "show system")["system"]["clock"], "2017-01-10 00:00:30");
    sim::execute(device, "launch com.apple.mobilesafari"); // a later process reads the same clock
    EXPECT_EQ(sim::query(device, "show system in=com.apple.mobilesafari")["system"]["clock"],
              "2017-01-10 00:00:30");
}

TEST(DeviceClock, StartsAtTheTimeSetBeforeBoot) {
    sim::Device device;
    // The clock is set before the time zone, and 22:00 must still be the local time after boot,
    // not a time shifted by the zone.
    sim::execute(device, "clock 22:00");
    sim::execute(device, "device tz=Asia/Kolkata");
    sim::execute(device, "boot");
    EXPECT_EQ(sim::query(device, "show system")["system"]["clock"], "2017-01-09 22:00:00");
}

TEST(DeviceBattery, RefusesBadLines) {
    const char* lines[] = {
        "battery level=ten",
        "battery voltage=3",
        "battery charging=maybe",
        "device battery=moon",
        "device power-supply=/nonexistent/power_supply",
        "clock 24:00",
        "clock 9",
    };
    for (const char* line : lines) {
        // Each line gets its own device, so a refusal can't stem from a line before it.
        sim::Device device;
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
    }
    sim::Device device;
    // Once the script has set a battery, the host's is refused. This line stands outside
    // EXPECT_THROW, so its own failure would not be mistaken for that refusal.
    sim::execute(device, "battery level=5");
    EXPECT_THROW(sim::execute(device, "device battery=host"), sim::ScriptError);
}

} // namespace
