// The long look through the device script on iOS 10: Orlet's notification expanded from the banner
// or Notification Centre, its controls reached by touch, its entry chosen, the long look turned
// and pictured, and the lines the script refuses.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/device_script.h"
#include "testing/picture_pixels.h"

#include <array>
#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace fs = std::filesystem;

// longLook() answers null until a long look has been opened. After closing, the last one can still
// be asked about, with "open" false, so the tests check that field and not for null.
class LongLookScript : public DeviceScript {
protected:
    nlohmann::json longLook() { return answer("longlook"); }
    nlohmann::json system() { return answer("system"); }

    // An iPhone 7 on 10.3.1 in banner mode, its battery fallen to 20 %: Orlet's bulletin is up.
    void lowBattery(const std::string& deviceLine = "device profile=iphone7") {
        // The order matters: the profile and the preferences are set before the boot that reads
        // them, and the battery falls after it, so that Orlet is running to notice. The wait gives
        // the banner time to appear.
        run({deviceLine, "prefs bannerMode=1", "boot", "battery level=20", "wait 0.5"});
    }
};

TEST_F(LongLookScript, TheUserExpandsOrletsBannerUsesItsControlsAndChoosesTheEntry) {
    lowBattery();
    EXPECT_EQ(longLook(), nullptr);
    run({"longlook"});
    nlohmann::json shown = longLook();
    EXPECT_EQ(shown.at("open"), true);
    EXPECT_EQ(shown.at("section"), "com.apple.Preferences");
    EXPECT_EQ(shown.at("title"), "Low Battery");
    EXPECT_EQ(shown.at("message"), "20% of battery remaining");
    EXPECT_GE(shown.at("layoutPasses").get<int>(), 2);
    ASSERT_EQ(shown.at("actions").size(), 2u);
    EXPECT_EQ(shown.at("actions")[0].at("title"), "Activate battery saving mode");
    // The first action is a plain entry with a title and no view. The second carries Orlet's
    // controls in its view and is disabled, so the row itself cannot be chosen while the controls
    // inside it still take touches.
    EXPECT_EQ(shown.at("actions")[0].at("view"), nullptr);
    EXPECT_EQ(shown.at("actions")[1].at("enabled"), false);
    EXPECT_EQ(shown.at("actions")[1].at("view").at("id"), "containerView");
    EXPECT_EQ(sim::query(device, "show banner").at("banner").at("kind"), "none")
        << "the banner grew into the long look";
    for (const char* id : {"containerView", "brightnessSlider", "lowBright", "highBright",
                           "togglesView", "com.a3tweaks.switch.wifi"})
        EXPECT_NE(sim::query(device, std::string("show view ") + id).at("view"), nullptr) << id;

    // The first line leaves the finger down at 0.4 and the second goes on to 0.45 and lifts it.
    // Both are one drag, so one brightness transaction is created and released, and none stays
    // open.
    run({"slide brightnessSlider 0.3 0.4", "slide brightnessSlider 0.45 release",
         "tap com.a3tweaks.switch.wifi"});
    shown = system();
    EXPECT_DOUBLE_EQ(shown.at("brightness").get<double>(), 0.45);
    EXPECT_EQ(shown.at("transactions"),
              (nlohmann::json{{"created", 1}, {"released", 1}, {"open", 0}}));
    EXPECT_EQ(shown.at("switches").at("com.a3tweaks.switch.wifi"), false);

    run({"choose 'Activate battery saving mode'"});
    shown = system();
    EXPECT_EQ(longLook().at("open"), false);
    EXPECT_EQ(shown.at("lowPowerMode"), 1);
    nlohmann::json actions = shown.at("actions");
    // Guards the index below: with fewer than two actions the unsigned size() - 2 would wrap round
    // to a huge number.
    ASSERT_GE(actions.size(), 2u);
    // The order is part of the check: the long look closes first, and the battery saving mode
    // changes after that.
    EXPECT_EQ(actions[actions.size() - 2], "longLookClosed");
    EXPECT_EQ(actions.back(), "batterySaverModeChanged:1");
}

TEST_F(LongLookScript, ANotificationOfAnotherSectionIsExpandedUndecoratedAndTurns) {
    // An argument with spaces is quoted as a whole, key included.
    run({"device profile=iphone7", "boot",
         "longlook section=com.apple.MobileSMS title=Anna 'message=See you at six'"});
    nlohmann::json shown = longLook();
    EXPECT_EQ(shown.at("section"), "com.apple.MobileSMS");
    EXPECT_EQ(shown.at("title"), "Anna");
    EXPECT_EQ(shown.at("actions"), nlohmann::json::array());
    EXPECT_EQ(sim::query(device, "show bulletins").at("bulletins").size(), 1u) << "published first";
    // Passes are counted from the opening on, so the number before the turn is kept and the turn
    // must add at least one.
    int passes = shown.at("layoutPasses").get<int>();
    run({"rotate 3"});
    EXPECT_GT(longLook().at("layoutPasses").get<int>(), passes);

    // Expanded again from Notification Centre once the banner has gone: Orlet's own is
    // decorated after turning too.
    run({"longlook section=com.apple.Preferences title=Other", "wait 10", "longlook"});
    shown = longLook();
    EXPECT_EQ(shown.at("title"), "Other");
    EXPECT_EQ(shown.at("actions").size(), 2u);

    // A tap on the entry's row chooses it; the close button closes without switching.
    run({"tap actionRow1"});
    EXPECT_EQ(longLook().at("open"), false);
    EXPECT_EQ(system().at("lowPowerMode"), 1);
    // The tap above has already set the mode to 1, and closing leaves it there.
    run({"longlook", "close"});
    EXPECT_EQ(longLook().at("open"), false);
    EXPECT_EQ(system().at("lowPowerMode"), 1);
}

TEST_F(LongLookScript, TheScriptRefusesWhatCannotBeDone) {
    EXPECT_THROW(run({"longlook"}), sim::ScriptError) << "before boot";
    // A stray word, a title without a section, an empty section, a section given twice, then too
    // few or too many words for the other two commands.
    for (const char* line : {"longlook now", "longlook title=x", "longlook section=",
                             "longlook section=a section=b", "choose", "choose a b", "close now"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
    run({"device profile=iphone7", "boot"});
    EXPECT_THROW(run({"longlook"}), sim::ScriptError) << "nothing to expand";
    EXPECT_THROW(run({"close"}), sim::ScriptError) << "nothing open";
    // A long look must be open here, so that the next two lines are refused for the entry they
    // name and not for want of a long look.
    run({"longlook section=com.apple.Preferences"});
    EXPECT_THROW(run({"choose 'No such entry'"}), sim::ScriptError);
    EXPECT_THROW(run({"choose ''"}), sim::ScriptError) << "the controls row is no title entry";
    // A refused choice has no side effect: the long look stays open.
    EXPECT_EQ(longLook().at("open"), true);
}

// The steps are those of lowBattery(), so there is a notification to expand, and it is the older
// system that makes the command fail.
TEST_F(LongLookScript, ASystemBelowTenHasNoLongLook) {
    run({"device profile=iphone6", "prefs bannerMode=1", "boot", "battery level=20", "wait 0.5"});
    EXPECT_THROW(run({"longlook"}), sim::ScriptError);
    EXPECT_EQ(longLook(), nullptr);
}

// The sum of the three channels, from 0 for black to 765 for white. The bound 3 * 235 = 705 used
// below thus means an average of more than 235 in each channel.
int brightnessOf(const std::array<int, 3>& colour) {
    return colour[0] + colour[1] + colour[2];
}

TEST_F(LongLookScript, TheLongLookIsPicturedOverADimmedHomeScreen) {
    ScratchFolder folder{"longlook"};
    auto shoot = [&](const char* name) {
        sim::execute(device, "screenshot " + (folder / name).string());
        return readPng(folder / name);
    };
    // The plain home screen is pictured first, because the dimming is checked by comparing the
    // same point in both pictures.
    run({"device profile=iphone7", "boot"});
    Surface home = shoot("home.png");
    run({"longlook section=com.apple.Preferences 'title=Low Battery'"});
    Surface expanded = shoot("longlook.png");
    // An app icon below the cards (the first icon of the fifth row), dimmed; the notification's
    // card, nearly white; the slider's white thumb in the controls row at the brightness 0.5.
    EXPECT_LT(brightnessOf(colourAt(expanded.get(), 46, 410)),
              brightnessOf(colourAt(home.get(), 46, 410)));
    EXPECT_GT(brightnessOf(colourAt(expanded.get(), 300, 130)), 3 * 235);
    // The sums keep the offsets of the nested views apart and come to the point 178, 229. If the
    // layout changes, change the term that belongs to the view that moved.
    EXPECT_EQ(colourAt(expanded.get(), 8 + 45 + 125, 28 + 116 + 8 + 57 + 20),
              (std::array<int, 3>{255, 255, 255}));
}

} // namespace
