// The pulled-down banner on iOS 9, end to end between real processes: SpringBoard asks the
// Messages notification extension (started for it, with OrletBannerUI injected) for Orlet's
// controller, shows its panel under the banner, and takes the panel's commands.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/case_names.h"
#include "testing/device_script.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

class PanelScript : public DeviceScript {
protected:
    // Orlet's banner on screen, pulled down.
    void pullDownOrletsBanner(std::initializer_list<std::string> setup = {}) {
        // The setup runs before `boot`, so a device profile or preference given there is in force
        // when SpringBoard starts.
        run(setup);
        run({"prefs bannerMode=1", "boot", "activator", "pulldown"});
    }
    Json panel() { return answer("panel"); }
    Json system() { return answer("system"); }
    // Searches depth first, the view itself before its children, and returns a copy of the first
    // match or null. A view without children counts as having an empty list. Using `at` on a null
    // result throws, so a missing view fails the test.
    Json node(const Json& view, const std::string& id) {
        if (view.contains("id") && view.at("id") == id) return view;
        for (const Json& child : view.value("children", Json::array()))
            if (Json found = node(child, id); !found.is_null()) return found;
        return nullptr;
    }
};

TEST_F(PanelScript, PullingOrletsBannerDownShowsItsPanelFromTheExtension) {
    pullDownOrletsBanner();
    EXPECT_TRUE(device.running(kExtension)) << "started for the banner";
    Json shown = panel();
    // Must come before the lookups below, which would throw on a null panel.
    ASSERT_FALSE(shown.is_null());
    EXPECT_EQ(shown.at("controller"), "OrletBannerViewController");
    EXPECT_EQ(shown.at("width"), 320);
    EXPECT_EQ(shown.at("height"), 170);
    EXPECT_EQ(shown.at("instances"), 1);
    EXPECT_EQ(node(shown.at("view"), "brightnessSlider").at("frame"), Json({30, 50, 260, 50}));
    // The close button keeps the custom type's font, as the power button does, and sits in the
    // bottom right corner of the panel, clear of the middle toggle's column.
    Json close = node(shown.at("view"), "closeButton");
    Json power = node(shown.at("view"), "powerSavingButton");
    EXPECT_EQ(close.at("fontSize"), power.at("fontSize"));
    EXPECT_EQ(close.at("titleColor"), power.at("titleColor"));
    const Json frame = close.at("frame");
    // The middle toggle is centred at 160 and 45 wide, so its column ends at 182.5 and the close
    // button has to start to the right of that. Dividing by 2.0 keeps the half point that integer
    // division would lose.
    EXPECT_GT(frame[0].get<double>(), 160 + 45 / 2.0);
    EXPECT_LE(frame[0].get<double>() + frame[2].get<double>(), 320);
    EXPECT_LE(frame[1].get<double>() + frame[3].get<double>(), 170);
    Json banner = sim::query(device, "show banner").at("banner");
    EXPECT_EQ(banner.at("pulledDown"), true);
    run({"wait 10"});
    EXPECT_EQ(sim::query(device, "show banner").at("banner").at("kind"), "bulletin")
        << "a pulled-down banner stays";
}

TEST_F(PanelScript, ThePanelsCommandsReachSpringBoard) {
    pullDownOrletsBanner();
    run({"slide brightnessSlider 0.5 in=com.apple.mobilesms.notification"});
    // The slider moves in the extension, but the brightness is read from the system, so the value
    // has crossed between the processes. The notification checked next carries it as text with six
    // decimals.
    EXPECT_DOUBLE_EQ(system().at("brightness").get<double>(), 0.5);
    Json notifications = sim::query(device, "show notifications").at("notifications");
    ASSERT_FALSE(notifications.empty());
    EXPECT_EQ(notifications.back().at("from"), kExtension);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(notifications.back().at("userInfo"), (Json{{"brightness", "0.500000"}}));

    // A finger on the power button's place on the screen: 64 points of banner, then the button.
    run({"tap 160,89"});
    // The tap at y = 89 lies 25 points down the panel, after the banner's 64. It goes in by screen
    // position, while the later tap names the button and its process; both must reach the same
    // switch, turning it to 1 and back to 0.
    EXPECT_EQ(system().at("lowPowerMode"), 1);
    EXPECT_EQ(node(panel().at("view"), "powerSavingButton").at("title"),
              "Deactivate battery saving mode");
    run({"tap powerSavingButton in=com.apple.mobilesms.notification"});
    EXPECT_EQ(system().at("lowPowerMode"), 0);
}

TEST_F(PanelScript, PushingTheBannerAwayTakesThePanelAndTheNextPullMakesANewOne) {
    pullDownOrletsBanner();
    run({"dismiss"});
    EXPECT_TRUE(panel().is_null());
    EXPECT_EQ(sim::query(device, "show banner").at("banner").at("kind"), "none");
    run({"activator", "pulldown"});
    // The count goes from 1 to 2, so the second pull made a new controller and did not show the
    // first one again.
    EXPECT_EQ(panel().at("instances"), 2);
    EXPECT_TRUE(sim::query(device, "show panel in=com.apple.MobileSMS").at("panel").is_null())
        << "a process that is not running shows none";
}

// Ends in the same state as `dismiss`, with neither panel nor banner, but starts from a button
// inside the extension.
TEST_F(PanelScript, TheCloseButtonClosesThePulledDownBanner) {
    pullDownOrletsBanner();
    run({"tap closeButton in=com.apple.mobilesms.notification"});
    EXPECT_TRUE(panel().is_null());
    EXPECT_EQ(sim::query(device, "show banner").at("banner").at("kind"), "none");
}

// Turns the device while the banner is pulled down: the width goes from 375 to 667 and back. The
// line view is checked as well, because its frame shows that the contents were laid out again and
// not just the panel resized.
TEST_F(PanelScript, TurningTheInterfaceGivesThePanelTheNewWidth) {
    pullDownOrletsBanner({"device profile=iphone6"});
    EXPECT_EQ(panel().at("width"), 375);
    run({"rotate 3"});
    Json shown = panel();
    EXPECT_EQ(shown.at("width"), 667);
    EXPECT_EQ(node(shown.at("view"), "lineView").at("frame"), Json({0, 50, 667, 0.5}));
    run({"rotate 1"});
    EXPECT_EQ(panel().at("width"), 375);
}

// `what` serves as the failure message and, through `caseName`, as the test's name; `setup` holds
// the script lines to run before `boot`.
struct NoPanel {
    const char* what;
    std::vector<std::string> setup;
};

class PanelAbsent : public PanelScript, public ::testing::WithParamInterface<NoPanel> {};

TEST_P(PanelAbsent, NothingIsShownAndNothingFails) {
    for (const std::string& line : GetParam().setup)
        sim::execute(device, line);
    run({"boot", "activator", "pulldown", "wait 1"});
    EXPECT_TRUE(panel().is_null()) << GetParam().what;
    // The banner still counts as pulled down, so a missing panel does not stop the pull itself.
    EXPECT_EQ(sim::query(device, "show banner").at("banner").at("pulledDown"), true);
}

// Three separate ways to have no panel: the preference is off, the system is iOS 10, or the
// plug-in's filter list is removed, which keeps it from loading into the extension and so leaves
// the controller's class out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelAbsent,
    ::testing::Values(
        NoPanel{"pull-down off", {"prefs bannerMode=1 pullDown=false"}},
        NoPanel{"iOS 10 has no action", {"device profile=iphone7", "prefs bannerMode=1"}},
        NoPanel{"the extension lacks the class",
                {"prefs bannerMode=1",
                 "remove /Library/MobileSubstrate/DynamicLibraries/OrletBannerUI.plist"}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(PanelScript, WithoutABannerThereIsNothingToPull) {
    run({"boot"});
    // The device has booted but `activator` was not run, so no banner is up. Each line must throw
    // `ScriptError` instead of passing quietly.
    for (const char* line : {"pulldown", "dismiss", "pulldown now"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
}

} // namespace
