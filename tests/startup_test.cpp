// Orlet's settings and start-up, run in this process on a fresh platform for each case.

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/activator.h"
#include "platform/frameworks/springboard.h"
#include "platform/platform.h"
#include "springboard/settings.h"
#include "springboard/tweak.h"
#include "tests/device_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

using foundation::Value;

namespace {

// Each case gets a new fixture object, so root is built afresh for it. The settings the cases
// check, such as enabled and darkMode, live outside the fixture and keep their values until
// something loads them again.
class Orlet : public ::testing::Test {
protected:
    // The platform is set up first because loading the listener and starting Orlet both run
    // against it. A case that needs a preference at start-up writes it before calling boot.
    void boot(platform::Profile profile = {}) {
        platform::setUp(profile, root.string(), "com.apple.springboard");
        OrletActivatorLoad();
        OrletStartup();
    }

    void writePreferences(const foundation::Dictionary& entries,
                          foundation::PlistFormat format = foundation::PlistFormat::Xml) {
        root.writePreferences(entries, format);
    }

    // Flattens the runtime's recorded changes, in their recorded order, into rows such as
    // "SpringBoard powerSavingMode add v@:". An added method carries its type encoding, while a
    // replaced one has none in its row.
    static std::vector<std::string> installed() {
        std::vector<std::string> rows;
        for (const auto& change : objc::Runtime::shared().changes())
            rows.push_back(change.className + " " + change.selector + " " + change.kind +
                           (change.kind == "add" ? " " + change.types : ""));
        return rows;
    }

    DeviceFolder root{"startup"};
};

// The order of the rows counts, since installed() is compared with this list as a whole vector. In
// the encodings, v is a void result, @ an object and : a selector, so "v@:@" takes one object
// argument beyond the receiver and the selector.
const std::vector<std::string> groupOrlet = {
    "BBBulletinRequest sectionIconImageWithFormat: replace",
    "SBWallpaperController "
    "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:fromOrientation: "
    "replace",
    "SpringBoard orientationChange: add v@:@",
    "SpringBoard adjustBrightness: add v@:@",
    "SpringBoard _batterySaverModeChanged: replace",
    "SpringBoard batteryStatusDidChange: replace",
    "SpringBoard powerSavingMode add v@:",
    "SpringBoard _handleMenuButtonEvent replace",
    "SpringBoard _menuButtonWasHeld replace",
    "SpringBoard handleMenuDoubleTap replace",
    "SpringBoard _simulateLockButtonPress replace",
    "SpringBoard _simulateHomeButtonPress replace",
    "SBAlertItemsController activateAlertItem: replace",
    "SBLowPowerAlertItem shouldShowInLockScreen replace",
    "SBLowPowerAlertItem willPresentAlertView: replace",
};
const std::vector<std::string> groupOrlet10 = {
    "NCNotificationLongLookViewController adjustBrightness: add v@:@",
    "NCNotificationLongLookViewController viewWillLayoutSubviews replace",
};

TEST_F(Orlet, SettingsDefaultWithoutAFile) {
    boot();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(pullDown);
    EXPECT_FALSE(notifyWhenFull);
    EXPECT_EQ(darkMode, 3);
    EXPECT_EQ(bannerMode, 0);
    EXPECT_EQ(switchesPerPage, 5);
    EXPECT_EQ(switchesPerPageNC, 5);
    // The size alone is compared here: 15 rows, so the default profile gets the common table and
    // none of the extra rows for system 10.
    EXPECT_EQ(installed().size(), groupOrlet.size());
}

TEST_F(Orlet, SettingsReadEveryKeyWithThePlatformsConversions) {
    // The values mix types on purpose: the text "NO" and the number 0 both read as false, "Yes"
    // reads as true, and " 2 " reads as 2 despite its spaces. Zero and -7 must come through as
    // they are, neither clamped nor swapped for the default of 5.
    writePreferences({{"enabled", Value("NO")},
                      {"pullDown", Value(0)},
                      {"notifyWhenFull", Value("Yes")},
                      {"darkMode", Value(" 2 ")},
                      {"bannerMode", Value(1)},
                      {"switchesPerPage", Value(0)},
                      {"switchesPerPageNC", Value(-7)},
                      {"customTMB", Value(true)}},
                     foundation::PlistFormat::Binary);
    // Start-up is left out, so the checks below see what loadSettings does by itself.
    platform::setUp({}, root.string(), "com.apple.springboard");
    loadSettings();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(pullDown);
    EXPECT_TRUE(notifyWhenFull);
    EXPECT_EQ(darkMode, 2);
    EXPECT_EQ(bannerMode, 1);
    EXPECT_EQ(switchesPerPage, 0);
    EXPECT_EQ(switchesPerPageNC, -7);
    EXPECT_TRUE(customTMB);

    // Keys left out of the second file must fall back to their defaults: enabled goes from false
    // to true, darkMode from 2 to 3 and customTMB from true to false. The large number is 2^33 +
    // 5; cut to 32 bits it would become 5, the same as the default, so the check shows that the
    // full width is kept.
    writePreferences({{"bannerMode", Value(1)}, {"switchesPerPage", Value(8589934597LL)}});
    loadSettings();
    EXPECT_TRUE(enabled);
    EXPECT_EQ(bannerMode, 1);
    EXPECT_EQ(darkMode, 3);
    EXPECT_EQ(switchesPerPage, 8589934597LL);
    EXPECT_FALSE(customTMB);
}

TEST_F(Orlet, AnUnusableFileReadsAsEmpty) {
    // The first text is no property list at all; the second is a well-formed one whose root is an
    // array instead of a dictionary.
    for (const char* bytes : {"garbage", "<plist><array><true/></array></plist>"}) {
        std::ofstream(root.preferencesFile()) << bytes;
        // Both settings start away from their defaults, so the checks can pass only if loading has
        // really reset them.
        enabled = false;
        bannerMode = 2;
        loadSettings();
        EXPECT_TRUE(enabled);
        EXPECT_EQ(bannerMode, 0);
    }
}

TEST_F(Orlet, ARemovedKeyReturnsToItsDefaultAfterChanged) {
    writePreferences({{"notifyWhenFull", Value(true)}, {"darkMode", Value(1)}});
    boot();
    EXPECT_TRUE(notifyWhenFull);
    // Leaves out notifyWhenFull but keeps darkMode at 1, which separates a key that was removed
    // from one that was merely read again. The file is rewritten before the posting, so it is in
    // place when the reload runs.
    writePreferences({{"darkMode", Value(1)}});
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                         foundation::CFSTR("com.brennix.OrletPrefs.Changed"),
                                         nullptr, nullptr, true);
    EXPECT_TRUE(notifyWhenFull) << "observers run on the main queue, not inside the posting";
    platform::MainQueue::shared().runDue();
    EXPECT_FALSE(notifyWhenFull);
    EXPECT_EQ(darkMode, 1);
}

struct SystemCase {
    const char* version;
    bool groupTen;
    const char* message;
};

TEST_F(Orlet, StartUpInstallsTheTablesForItsSystem) {
    // The versions lie below, at and above the step to system 10. Compared as text, "10.0" would
    // sort before "9.3.5", so these cases also catch a comparison that isn't numeric.
    const SystemCase cases[] = {
        {"9.3.5", false, "iOS 9 or 8 doesnt matter"},
        {"10.0", true, "iOS 10 configured !"},
        {"10.3.1", true, "iOS 10 configured !"},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.version);
        platform::Profile profile;
        profile.systemVersion = c.version;
        // One test boots several times, and the exact comparisons below hold only if each set-up
        // drops the changes, log lines and observers of the pass before.
        boot(profile);
        std::vector<std::string> expected = groupOrlet;
        // The extra rows are expected after the common ones, so this also fixes the order in which
        // the two tables are installed.
        if (c.groupTen) expected.insert(expected.end(), groupOrlet10.begin(), groupOrlet10.end());
        EXPECT_EQ(installed(), expected);

        auto lines = platform::Log::shared().take();
        // An ASSERT, because lines[0] is read next and must exist.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, 5);
        std::smatch match;
        // The pattern spells out the colour escapes around the tag. It accepts any digits after
        // "Tweak:", so that number can change without failing the test; the second group, the
        // message, is what gets compared.
        ASSERT_TRUE(std::regex_match(
            lines[0].text, match,
            std::regex("\x1b\\[1;36m\\[Orlet\\] \x1b\\[m\x1b\\[0;36mTweak:([0-9]+)\x1b\\[m "
                       "\x1b\\[0;30;46mDEBUG:\x1b\\[m (.*)")))
            << lines[0].text;
        EXPECT_EQ(match[2], c.message);

        std::vector<std::string> observers;
        for (const auto& o : platform::NotificationHub::shared().observers())
            observers.push_back(o.center + " " + o.name + " " + std::to_string(o.behavior));
        // The same six observers, in the same order, are expected for each version, so
        // registration must not depend on the system.
        EXPECT_EQ(observers, (std::vector<std::string>{
                                 "darwin com.brennix.OrletPrefs.Changed 2",
                                 "darwin com.apple.springboard.screenchanged 0",
                                 "darwin com.brennix.OrletPrefs.PSM 0",
                                 "darwin com.brennix.OrletPrefs.Dismiss 0",
                                 "darwin com.brennix.OrletPrefs.showAlert 0",
                                 "distributed com.brennix.OrletPrefs.Brightness 4",
                             }));
    }
}

TEST_F(Orlet, DisabledInstallsNothingYetTheListenerRegisters) {
    writePreferences({{"enabled", Value(false)}});
    boot();
    EXPECT_TRUE(installed().empty());
    EXPECT_TRUE(platform::NotificationHub::shared().observers().empty());
    EXPECT_TRUE(platform::Log::shared().take().empty());
    // boot loads the Activator listener in a call separate from start-up, so turning Orlet off
    // leaves the listener registered. The count is asserted before the first element is read.
    ASSERT_EQ(frameworks::ActivatorControl::listeners().size(), 1u);
    EXPECT_EQ(frameworks::ActivatorControl::listeners()[0].name, "com.brennix.OrletActivator");
    EXPECT_EQ(frameworks::ActivatorControl::listeners()[0].className, "OrletActivator");
}

TEST_F(Orlet, AMissingClassLeavesOnlyItsRowsWithoutEffect) {
    platform::Profile profile;
    profile.lacking = {"SBWallpaperController"};
    boot(profile);
    std::vector<std::string> expected = groupOrlet;
    // Index 1 is the SBWallpaperController row of groupOrlet. If rows are moved there, this index
    // has to follow.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(installed(), expected);
}

TEST_F(Orlet, ReplacementsCallThroughToSpringBoard) {
    boot();
    Id springBoard = frameworks::SpringBoardControl::application();
    // The first two selectors are replacements and must still reach SpringBoard's own methods,
    // which record the actions checked below. The third was added by Orlet and appears through the
    // mode change it causes.
    objc::msgSend<void>(springBoard, "_menuButtonWasHeld");
    objc::msgSend<void>(springBoard, "batteryStatusDidChange:", Id());
    objc::msgSend<void>(springBoard, "powerSavingMode");
    // Switching Low Power Mode is announced to SpringBoard, which handles it first.
    EXPECT_EQ(frameworks::SpringBoardControl::actions(),
              (std::vector<std::string>{"menuButtonWasHeld", "batteryStatusDidChange",
                                        "batterySaverModeChanged:1"}));
    // Orlet's alert is shown on the lock screen too; the replacement does not ask SpringBoard.
    EXPECT_TRUE(objc::msgSend<objc::BOOL>(
        objc::objc_getClass("SBLowPowerAlertItem")->createInstance(), "shouldShowInLockScreen"));
}

} // namespace
