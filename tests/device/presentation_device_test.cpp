// The system services through the device script: Low Power Mode, brightness, the lock,
// SpringBoard's alert items and `show system`, with Orlet in SpringBoard.

#include "sim/device/device.h"
#include "sim/device/device_refusal.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/device_script.h"

#include <gtest/gtest.h>

namespace {

// Drives a booted device with script lines and checks three kinds of result: the state that `show
// system` and `show windows` report, the list of actions SpringBoard has recorded, and the error
// an unacceptable request raises. Each test boots the device itself, because some must change its
// files or state first. Actions pile up from boot onwards, so tests compare the whole list, its
// length or its last entry. Many steps depend on what earlier lines left behind, such as an open
// window, a lock or a mode, so their order matters.
class SystemScript : public DeviceScript {
protected:
    // Asks the device anew on each call and returns the answer by value: a result kept in a
    // variable is a snapshot and must be fetched again after further lines.
    nlohmann::json system() { return answer("system"); }
};

TEST_F(SystemScript, TheServicesAreScriptedAndShown) {
    run({"boot", "lowpower on", "lowpower on", "brightness 0.3", "lock"});
    nlohmann::json shown = system();
    EXPECT_EQ(shown.at("lowPowerMode"), 1);
    EXPECT_DOUBLE_EQ(shown.at("brightness").get<double>(), 0.3);
    EXPECT_EQ(shown.at("locked"), true);
    EXPECT_EQ(shown.at("transactions"),
              (nlohmann::json{{"created", 0}, {"released", 0}, {"open", 0}}));
    EXPECT_EQ(shown.at("switches").at("com.a3tweaks.switch.wifi"), true);
    EXPECT_EQ(shown.at("actions"), nlohmann::json::array({"batterySaverModeChanged:1"}))
        << "setting the mode it has announces nothing";

    // Low Power Mode is still on here, so the posted notification has something to switch off,
    // which adds the closing batterySaverModeChanged:0. The `other` alert leaves two actions but
    // does not count in stockAlerts.
    run({"unlock", "alert other", "post darwin com.brennix.OrletPrefs.PSM"});
    shown = system();
    EXPECT_EQ(shown.at("locked"), false);
    EXPECT_EQ(shown.at("lowPowerMode"), 0);
    EXPECT_EQ(shown.at("stockAlerts"), 0);
    EXPECT_EQ(shown.at("actions"),
              nlohmann::json::array({"batterySaverModeChanged:1", "activateAlertItem:SBAlertItem",
                                     "alertWillPresent:SBAlertItem", "batterySaverModeChanged:0"}));
}

TEST_F(SystemScript, LowPowerModeAndTheSwitchesAreTheDevicesInEveryProcess) {
    // The mode is switched on after the extension has launched, so its value there cannot simply
    // be one read at launch.
    run({"boot", "launch com.apple.mobilesms.notification", "lowpower on"});
    nlohmann::json extension =
        sim::query(device, "show system in=com.apple.mobilesms.notification").at("system");
    EXPECT_EQ(extension.at("lowPowerMode"), 1);
    EXPECT_EQ(extension.at("actions"), nlohmann::json::array()) << "only SpringBoard is told";

    // Set from the extension's process, then read through system(), which names no process.
    device.control("com.apple.mobilesms.notification", "switch",
                   {{"id", "com.a3tweaks.switch.wifi"}, {"on", false}});
    EXPECT_EQ(system().at("switches").at("com.a3tweaks.switch.wifi"), false);
    EXPECT_THROW(device.control(sim::Device::springBoard, "switch",
                                {{"id", "com.example.none"}, {"on", true}}),
                 std::exception);
}

// What a process will not do as asked comes back one way, whatever asked it: a refusal with the
// process's message, a bad line of the script, after which the device goes on.
TEST_F(SystemScript, WhatAProcessRefusesIsABadLineAndTheDeviceGoesOn) {
    run({"boot", "launch com.apple.mobilesms.notification"});
    const std::pair<const char*, const char*> lines[] = {
        {"tap nothing", "no view nothing"},
        {"slide nothing 0.5 in=com.apple.mobilesms.notification", "no view nothing"},
        {"pulldown", "there is no banner on screen to pull down"},
        {"dismiss", "there is no banner on screen to push away"},
        {"settings open Nothing", "Settings has no pane Nothing (it has Orlet)"},
    };
    for (const auto& [line, message] : lines) {
        // The message is compared as well as the type, hence the try block; ADD_FAILURE catches a
        // line that passes without throwing.
        try {
            run({line});
            ADD_FAILURE() << line << " was taken";
        } catch (const sim::ScriptError& error) {
            EXPECT_STREQ(error.what(), message) << line;
        }
        // Ends with the mode off, so every round starts from the same state.
        EXPECT_NO_THROW(run({"lowpower on", "lowpower off"})) << "after " << line;
    }
    // The same refusals asked of the device directly, without a script line, arrive as
    // DeviceRefusal instead of ScriptError.
    EXPECT_THROW(
        device.touch(sim::requests::Tap{sim::requests::Target::view("nothing")}, std::nullopt),
        sim::DeviceRefusal);
    EXPECT_THROW(device.control(sim::Device::springBoard, "pulldown"), sim::DeviceRefusal);
    EXPECT_THROW(device.control(sim::Device::springBoard, "no-such-control"), sim::DeviceFailure)
        << "a request the device itself got wrong is no refusal";
}

TEST_F(SystemScript, OrletsWindowTakesTheLowBatteryAlertsPlace) {
    auto windows = [this] { return sim::query(device, "show windows").at("windows").size(); };
    run({"boot", "battery level=20", "wait 0.3"});
    EXPECT_EQ(windows(), 1u);
    run({"post darwin com.apple.springboard.screenchanged", "wait 0.3"});
    EXPECT_EQ(windows(), 0u);

    // Due while locked: held until a request finds the device unlocked.
    run({"lock", "battery level=10", "wait 0.3"});
    EXPECT_EQ(windows(), 0u);
    run({"unlock", "post darwin com.brennix.OrletPrefs.showAlert", "wait 0.3"});
    EXPECT_EQ(windows(), 1u);
    nlohmann::json toggle = sim::query(device, "show view com.a3tweaks.switch.wifi").at("view");
    EXPECT_EQ(toggle.at("switch"), "com.a3tweaks.switch.wifi");
    EXPECT_EQ(toggle.at("bundle"), "/Library/Application Support/Orlet/OrletFSLight.bundle");
    // Three more requests while the window is up: the window count stays at 1, and stockAlerts at
    // 0 shows that none of them fell through to SpringBoard's own alert.
    run({"alert lowpower", "present lowpower", "activator", "wait 0.3"});
    EXPECT_EQ(windows(), 1u) << "one window at a time";
    EXPECT_EQ(system().at("stockAlerts"), 0);
}

TEST_F(SystemScript, WithOrletRemovedSpringBoardShowsItsOwnAlert) {
    // The files go before `boot`, so SpringBoard starts without Orlet. `alert lowpower` counts 1
    // and `present lowpower` counts 2 even though the device is locked; the battery's alert is the
    // third, counted after `unlock`.
    run({"remove /Library/MobileSubstrate/DynamicLibraries/Orlet.dylib",
         "remove /Library/MobileSubstrate/DynamicLibraries/Orlet.plist", "boot", "alert lowpower",
         "lock", "battery level=20", "present lowpower"});
    EXPECT_EQ(system().at("stockAlerts"), 2) << "the alert at 20 % waits for unlocking";
    run({"unlock"});
    EXPECT_EQ(system().at("stockAlerts"), 3);
}

TEST_F(SystemScript, TheHardwareButtonsPutTheWindowAwayThroughOrletsHooks) {
    auto windows = [this] { return sim::query(device, "show windows").at("windows").size(); };
    // Needs at least one recorded action, since it takes the last element of the list.
    auto lastAction = [this] { return system().at("actions").back().get<std::string>(); };
    run({"boot", "battery level=20", "wait 0.3"});
    ASSERT_EQ(windows(), 1u);
    // Taken with the window up, so that an equal count after the press proves SpringBoard recorded
    // nothing.
    std::size_t before = system().at("actions").size();
    run({"press home", "wait 0.3"});
    EXPECT_EQ(windows(), 0u);
    EXPECT_EQ(system().at("actions").size(), before) << "the press went no further";
    run({"press home"});
    EXPECT_EQ(lastAction(), "handleMenuButtonEvent") << "without a window SpringBoard acts";

    // Unlike a single home press, each of these puts the window away and still reaches
    // SpringBoard, which records the action named beside it.
    const std::pair<const char*, const char*> others[] = {
        {"press home-hold", "menuButtonWasHeld"},
        {"press home-double", "handleMenuDoubleTap"},
        {"press simulated-lock", "simulateLockButtonPress"},
        {"press simulated-home", "simulateHomeButtonPress"},
    };
    for (const auto& [press, action] : others) {
        // The previous press closed the window, so each round has to open one again.
        run({"activator", "wait 0.3"});
        ASSERT_EQ(windows(), 1u) << press;
        run({press, "wait 0.3"});
        EXPECT_EQ(windows(), 0u) << press;
        EXPECT_EQ(lastAction(), action) << "SpringBoard acts as usual after " << press;
        // SpringBoard's own lock press locks the device once Orlet has put its window away.
        EXPECT_EQ(system().at("locked"), std::string(press) == "press simulated-lock") << press;
        // The simulated lock press leaves the device locked, and the simulated home round after it
        // expects an unlocked one.
        run({"unlock"});
    }
}

TEST_F(SystemScript, ASwitchIsSetFromTheScriptWithAnyFlagWord) {
    auto wifi = [this] { return system().at("switches").at("com.a3tweaks.switch.wifi"); };
    // Wi-Fi is on after boot, so each word reverses the value before it: on, off, on. A word that
    // was ignored would leave the old value and fail; the mode below goes 0, 1, 0 in the same way.
    run({"boot", "switch com.a3tweaks.switch.wifi off"});
    EXPECT_EQ(wifi(), false);
    run({"switch com.a3tweaks.switch.wifi yes"});
    EXPECT_EQ(wifi(), true);
    run({"lowpower true"});
    EXPECT_EQ(system().at("lowPowerMode"), 1);
    run({"lowpower no"});
    EXPECT_EQ(system().at("lowPowerMode"), 0);
}

TEST_F(SystemScript, BadWordsStopTheLine) {
    run({"boot"});
    // Covers an unknown flag word, a missing one, brightness above and below its range, text in
    // place of a number, a word too many, and unknown alert names.
    for (const char* line : {"lowpower maybe", "lowpower", "brightness 1.5", "brightness -1",
                             "brightness half", "lock now", "alert banner", "present other"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
}

} // namespace
