// The home button on a booted device, SpringBoard's own handling of it under Orlet's: what lies
// over the screen is put away first, the lock screen answers as its system does, and an app
// leaves for the home screen still running, to come back where it was.

#include "testing/device_script.h"

namespace {

using nlohmann::json;

class HomeButton : public DeviceScript {
protected:
    json system() { return answer("system"); }
};

TEST_F(HomeButton, SettingsLeavesTheScreenAndComesBackOnItsPage) {
    run({"boot", "settings open Orlet", "tap cell.enabled"});
    ASSERT_EQ(answer("settings").at("pane"), "Orlet");
    run({"press home"});
    EXPECT_EQ(answer("settings"), nullptr) << "the app is off the screen";
    EXPECT_TRUE(device.running("com.apple.Preferences")) << "and still running";
    EXPECT_EQ(sim::query(device, "show view settingsWindow").at("view"), nullptr);
    EXPECT_EQ(system().at("actions").back(), "handleMenuButtonEvent");

    run({"settings"});
    json page = answer("settings");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page.at("pane"), "Orlet") << "back on the page it left";
    EXPECT_EQ(page.at("cells")[1].at("value"), false) << "with the change made there";

    // Put away by `settings close`, the app opens afresh on its list.
    run({"settings close", "settings"});
    EXPECT_NE(answer("settings").at("pane"), "Orlet");
}

TEST_F(HomeButton, ClosesTheLongLookAndLeavesTheAppUnderIt) {
    run({"device profile=iphone7", "prefs bannerMode=1", "boot", "settings", "battery level=20",
         "wait 0.5", "longlook"});
    ASSERT_EQ(answer("longlook").at("open"), true);
    run({"press home"});
    EXPECT_EQ(answer("longlook").at("open"), false);
    EXPECT_NE(answer("settings"), nullptr) << "one press puts away only the front-most";
    run({"press home"});
    EXPECT_EQ(answer("settings"), nullptr);
}

TEST_F(HomeButton, ClosesNotificationCentreBeforeTheApp) {
    run({"boot", "settings", "press notification-centre", "press home"});
    EXPECT_NE(answer("settings"), nullptr);
    run({"press home"});
    EXPECT_EQ(answer("settings"), nullptr);
}

TEST_F(HomeButton, OnTheLockScreenIOS10UnlocksAndIOS9StaysLocked) {
    const std::pair<const char*, bool> systems[] = {{"device profile=iphone7", false},
                                                    {"device profile=iphone6", true}};
    for (const auto& [profile, lockedAfter] : systems) {
        sim::Device fresh;
        for (const char* line : {profile, "boot", "settings", "lock", "press home"})
            sim::execute(fresh, line);
        json shown = sim::query(fresh, "show system").at("system");
        EXPECT_EQ(shown.at("locked"), lockedAfter) << profile;
        EXPECT_EQ(shown.at("actions").back(), "handleMenuButtonEvent") << profile;
        EXPECT_NE(sim::query(fresh, "show settings").at("settings"), nullptr)
            << profile << ": the app stays where it was under the lock screen";
    }
}

} // namespace
