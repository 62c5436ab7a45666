// Orlet injected into SpringBoard on a booted device, checked through the device's queries.

#include "sim/device/device.h"
#include "sim/script/script_commands.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// The setup line runs before the boot, and the other fields say what the booted device must then
// report.
struct BootCase {
    const char* setup;
    std::size_t hooks;
    const char* message; // none: nothing logged
    std::size_t observers;
};

TEST(OrletOnTheDevice, BootsWithItsTablesForEachSystem) {
    // On iOS 10 there are two hooks more than on iOS 9, 17 against 15. A class the system lacks
    // costs its two hooks, leaving 13, and the rest still go in. Disabled, Orlet places no hooks
    // or observers and logs nothing.
    const BootCase cases[] = {
        {"device ios=9.3.5", 15, "iOS 9 or 8 doesnt matter", 6},
        {"device ios=10.0", 17, "iOS 10 configured !", 6},
        {"device profile=iphone7", 17, "iOS 10 configured !", 6},
        {"prefs enabled=false", 0, nullptr, 0},
        {"device lacks=SBLowPowerAlertItem", 13, "iOS 9 or 8 doesnt matter", 6},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.setup);
        // A new device for each case, so that one setup does not carry over into the next.
        sim::Device device;
        sim::execute(device, c.setup);
        sim::execute(device, "boot");
        nlohmann::json hooks = sim::query(device, "show hooks");
        EXPECT_EQ(hooks["hooks"].size(), c.hooks);
        // Every method Orlet adds returns nothing and takes an object for each colon.
        for (const nlohmann::json& hook : hooks["hooks"]) {
            if (hook["kind"] != "add") continue;
            const std::string selector = hook["selector"];
            const auto objects = static_cast<std::size_t>(std::ranges::count(selector, ':'));
            // In Objective-C's type encoding "v" is the void result, "@" the receiver and ":" the
            // selector. A selector with two colons must therefore have the types "v@:@@".
            EXPECT_EQ(hook["types"], "v@:" + std::string(objects, '@')) << selector;
        }
        EXPECT_EQ(hooks["observers"].size(), c.observers);
        // Checked before the disabled case leaves the loop, so the listener is expected even with
        // enabled=false.
        EXPECT_EQ(hooks["listeners"],
                  nlohmann::json::parse(
                      R"([{"name":"com.brennix.OrletActivator","class":"OrletActivator"}])"));
        nlohmann::json log = sim::query(device, "show log")["log"];
        // A null message must not get past this point, as it is joined to a std::string below.
        if (!c.message) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0]["process"], "com.apple.springboard");
        EXPECT_EQ(log[0]["level"], 5);
        std::string plain = log[0]["plain"];
        EXPECT_TRUE(plain.starts_with("[Orlet] Tweak:")) << plain;
        EXPECT_TRUE(plain.ends_with(std::string(" DEBUG: ") + c.message)) << plain;
        nlohmann::json processes = sim::query(device, "show processes")["processes"];
        ASSERT_EQ(processes.size(), 1u);
        EXPECT_EQ(processes[0]["plugins"], nlohmann::json::parse(R"(["Orlet"])"));
    }
}

TEST(OrletOnTheDevice, OnlySpringBoardGetsOrlet) {
    sim::Device device;
    sim::execute(device, "boot");
    sim::execute(device, "launch com.apple.mobilesafari");
    nlohmann::json processes = sim::query(device, "show processes")["processes"];
    // Without this ASSERT a process that failed to start would go unnoticed: indexing past the end
    // of a non-const json array fills it with nulls, and a null counts as empty in the next check.
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_TRUE(processes[1]["plugins"].empty());
    EXPECT_TRUE(sim::query(device, "show hooks in=com.apple.mobilesafari")["hooks"].empty());
}

} // namespace
