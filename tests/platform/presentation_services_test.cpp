// The services SpringBoard and Orlet's window rely on: Low Power Mode, display brightness, template
// bundles and switches, the lock screen, alert items and the low-battery alert, without Orlet.

#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/platform.h"
#include "platform/uikit/UIButton.h"
#include "testing/device_folder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using foundation::Value;
using frameworks::SpringBoardControl;
using objc::Id;

namespace {

// Boots the platform on a scratch root and drives its services from two sides: Objective-C
// messages and C functions, as a program on the device would use them, and C++ control classes
// that read or change the same state. What reaches SpringBoard is collected in order by
// SpringBoardControl, so a test can compare a whole sequence. SetUp boots 9.3.5 as SpringBoard; a
// test that needs another system or process calls boot again. Classes and shared objects must be
// looked up after that boot, because which ones exist depends on it.
class Services : public ::testing::Test {
protected:
    void SetUp() override { boot(); }

    // May be called again within a test. The root folder stays the same, but state such as the
    // screen lock starts over, which the lock test relies on in its second round.
    void boot(std::string version = "9.3.5", std::string bundle = "com.apple.springboard") {
        platform::Profile profile;
        profile.systemVersion = std::move(version);
        platform::setUp(profile, root.string(), std::move(bundle));
    }

    static Id classNamed(const char* name) { return Id(objc::objc_getClass(name)); }

    static std::vector<std::string> actions() { return SpringBoardControl::actions(); }

    ScratchFolder root{"services"};
};

TEST_F(Services, LowPowerModeIsAnnouncedToSpringBoardOnlyWhenItChanges) {
    Id saver = objc::msgSend<Id>(classNamed("_CDBatterySaver"), "batterySaver");
    EXPECT_EQ(objc::msgSend<int>(saver, "getPowerMode"), 0);
    EXPECT_TRUE(objc::msgSend<objc::BOOL>(saver, "setMode:", 1));
    // Setting the mode it already has succeeds, but must not be announced a second time.
    EXPECT_TRUE(objc::msgSend<objc::BOOL>(saver, "setMode:", 1));
    EXPECT_FALSE(objc::msgSend<objc::BOOL>(saver, "setMode:", 7)) << "no such mode";
    EXPECT_EQ(objc::msgSend<int>(saver, "getPowerMode"), 1);
    EXPECT_TRUE(objc::msgSend<objc::BOOL>(saver, "setMode:", 0));
    // Of the four calls only two changed the mode, 0 to 1 and 1 to 0. The repeated 1 and the
    // refused 7 leave no entry.
    EXPECT_EQ(actions(),
              (std::vector<std::string>{"batterySaverModeChanged:1", "batterySaverModeChanged:0"}));
}

TEST_F(Services, LowPowerModeIsAbsentBeforeNine) {
    boot("8.4");
    EXPECT_EQ(objc::objc_getClass("_CDBatterySaver"), nullptr);
}

TEST_F(Services, BrightnessTransactionsAreCountedOnceAndTheLevelIsClamped) {
    auto first = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    auto second = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(0.25f, 1);
    EXPECT_DOUBLE_EQ(frameworks::DisplayControl::brightness(), 0.25);
    // The second release of the same transaction and the release of a null object must not count.
    // Two created less one released leaves one open.
    CFRelease(first);
    CFRelease(first);
    CFRelease(Id());
    const auto& transactions = frameworks::DisplayControl::transactions();
    EXPECT_EQ(transactions.created, 2);
    EXPECT_EQ(transactions.released, 1);
    EXPECT_EQ(transactions.open(), 1);

    struct Case {
        float set;
        double shown;
    };
    // NaN compares false with every number, so two plain range comparisons would let it through;
    // it has to end up as 0. The last case shows that an ordinary level is still taken afterwards.
    // The expected levels are exact in binary, so float and double agree.
    for (Case c :
         {Case{1.5f, 1.0}, Case{-0.5f, 0.0}, Case{std::nanf(""), 0.0}, Case{0.75f, 0.75}}) {
        BKSDisplayBrightnessSet(c.set, 1);
        EXPECT_DOUBLE_EQ(frameworks::DisplayControl::brightness(), c.shown) << c.set;
    }
}

TEST_F(Services, ABundleIsAFolderOfTheDevice) {
    root.writePlist("/Library/T.bundle/Info.plist",
                    Value(foundation::Dictionary{{"GlyphSize", Value(45)}}));
    // An output stream creates no folders, so this relies on the plist written above having made
    // T.bundle.
    std::ofstream(root / "Library/T.bundle/wifi-on.png") << "png";
    // Lies beside the bundle, not in it, as the target for the "../secret" lookup below.
    std::ofstream(root / "Library/secret.png") << "png";

    Id bundle = objc::msgSend<Id>(classNamed("NSBundle"),
                                  "bundleWithPath:", foundation::CFSTR("/Library/T.bundle"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(foundation::unbox(objc::msgSend<Id>(bundle, "infoDictionary"))
                  .objectForKey("GlyphSize")
                  .intValue(),
              45);
    auto typed = bundle.as<NSBundle>();
    // The answer is a device path, not the place of the file under the scratch root.
    EXPECT_EQ(typed->pathForResource("wifi-on", "png"), "/Library/T.bundle/wifi-on.png");
    // The file does exist, so the empty answer comes from the path leaving the bundle, while
    // wifi-off below is simply missing.
    EXPECT_EQ(typed->pathForResource("../secret", "png"), "");
    EXPECT_EQ(typed->pathForResource("wifi-off", "png"), "");

    EXPECT_FALSE(objc::msgSend<Id>(classNamed("NSBundle"),
                                   "bundleWithPath:", foundation::CFSTR("/Library/None.bundle")));
    EXPECT_FALSE(NSBundle::bundleWithPath("/Library/secret.png")) << "a file is no bundle";
    EXPECT_TRUE(foundation::unbox(
                    objc::msgSend<Id>(Id(NSBundle::bundleWithPath("/Library")), "infoDictionary"))
                    .dictionary())
        << "a bundle without Info.plist has an empty one";
}

TEST_F(Services, TemplateGlyphsComeFromTheBundleOrItsDefault) {
    // The "evil" entry names a glyph outside the bundle, and both the switch's own glyphs and the
    // default have an on and an off picture.
    Value info(foundation::Dictionary{
        {"Glyphs", Value(foundation::Dictionary{
                       {"com.a3tweaks.switch.wifi",
                        Value(foundation::Dictionary{{"on", Value("wifi-on.png")},
                                                     {"off", Value("wifi-off.png")}})},
                       {"evil", Value(foundation::Dictionary{{"on", Value("../../x.png")}})},
                   })},
        {"DefaultGlyph", Value(foundation::Dictionary{{"on", Value("default-on.png")},
                                                      {"off", Value("default-off.png")}})},
    });
    struct Case {
        const char* identifier;
        bool on;
        const char* glyph;
    };
    // A switch without an entry falls back to the default for its state. One whose own entry leads
    // out of the bundle gets no glyph at all, not the default.
    for (Case c :
         {Case{"com.a3tweaks.switch.wifi", true, "/B.bundle/wifi-on.png"},
          Case{"com.a3tweaks.switch.wifi", false, "/B.bundle/wifi-off.png"},
          Case{"com.example.unknown", true, "/B.bundle/default-on.png"}, Case{"evil", true, ""}})
        EXPECT_EQ(frameworks::switchGlyph(info, "/B.bundle", c.identifier, c.on), c.glyph)
            << c.identifier;
    // Without any template information there is no default to fall back on, so the answer is
    // empty.
    EXPECT_EQ(frameworks::switchGlyph(Value(), "/B.bundle", "any", true), "");
}

TEST_F(Services, ASwitchButtonShowsItsSwitchAndFlipsIt) {
    const char* bundlePath = "/Library/Application Support/Orlet/OrletFSLight.bundle";
    // The recursive copy creates the bundle folder itself but not its parents, so these must exist
    // first.
    std::filesystem::create_directories(root / "Library/Application Support/Orlet");
    // The device path is absolute, and std::filesystem drops the left side when an absolute path
    // is appended. The leading dot makes it relative, so the copy lands under the root.
    std::filesystem::copy(std::filesystem::path(ORLET_ASSETS) / "OrletFSLight.bundle",
                          root / ("." + std::string(bundlePath)),
                          std::filesystem::copy_options::recursive);
    Id templateBundle = Id(NSBundle::bundleWithPath(bundlePath));
    Id panel = objc::msgSend<Id>(classNamed("FSSwitchPanel"), "sharedPanel");
    EXPECT_EQ(panel, objc::msgSend<Id>(classNamed("FSSwitchPanel"), "sharedPanel"));
    auto button = [&](const char* identifier) {
        return objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                 foundation::CFSTR(identifier), templateBundle)
            .as<UIButton>();
    };
    auto wifi = button("com.a3tweaks.switch.wifi");
    auto unknown = button("com.example.unknown");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(wifi->accessibilityIdentifier(), "com.a3tweaks.switch.wifi");
    auto glyph = [](const std::shared_ptr<UIButton>& b) {
        auto image = b->currentImage();
        return image ? std::filesystem::path(image->path()).filename().string() : "";
    };
    // Wi-Fi starts switched on. An unknown switch still gets a button, drawn with the template's
    // default glyph for off.
    EXPECT_EQ(glyph(wifi), "wifi-on.png");
    EXPECT_EQ(glyph(unknown), "default-off.png");

    // auto keeps a copy, so the size compared later is the one from before the taps.
    auto before = frameworks::SwitchControl::switches();
    wifi->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Tapping the button of an unknown switch must not add that switch to the list.
    unknown->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(frameworks::SwitchControl::state("com.a3tweaks.switch.wifi"), false);
    EXPECT_EQ(glyph(wifi), "wifi-off.png");
    EXPECT_EQ(frameworks::SwitchControl::switches().size(), before.size());

    // Changed from outside the button this time, so the picture has to follow the switch's state
    // and not only the button's own taps.
    frameworks::SwitchControl::setState("com.a3tweaks.switch.wifi", true);
    EXPECT_EQ(glyph(wifi), "wifi-on.png") << "the button follows its switch";
    EXPECT_EQ(objc::msgSend<long>(panel, "stateForSwitchIdentifier:",
                                  foundation::CFSTR("com.a3tweaks.switch.bluetooth")),
              1);
    EXPECT_FALSE(frameworks::SwitchControl::setState("com.example.unknown", true));
    // Recovers from the button alone which switch it flips and which template it was made with.
    std::optional<frameworks::SwitchToggle> toggle = frameworks::switchToggleOf(*wifi);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->identifier, "com.a3tweaks.switch.wifi");
    EXPECT_EQ(toggle->bundlePath, bundlePath);
}

TEST_F(Services, TheLockStateIsAnsweredByTheSystemsLockClass) {
    struct Case {
        const char* version;
        const char* className;
        const char* shared;
        const char* query;
    };
    // Each system answers through its own class, shared accessor and query, so all three names
    // change with the version.
    for (Case c : {Case{"9.3.5", "SBLockScreenManager", "sharedInstanceIfExists", "isUILocked"},
                   Case{"6.1", "SBAwayController", "sharedAwayController", "isLocked"}}) {
        boot(c.version);
        // Fetched after the boot and kept across setLocked, so the same object has to report the
        // new state.
        Id manager = objc::msgSend<Id>(classNamed(c.className), c.shared);
        EXPECT_FALSE(objc::msgSend<objc::BOOL>(manager, c.query)) << c.version;
        SpringBoardControl::setLocked(true);
        EXPECT_TRUE(objc::msgSend<objc::BOOL>(manager, c.query)) << c.version;
    }
    // Same system, but another process, so only the bundle identifier can make the difference.
    boot("9.3.5", "com.apple.MobileSMS");
    EXPECT_FALSE(objc::msgSend<Id>(classNamed("SBLockScreenManager"), "sharedInstanceIfExists"))
        << "only SpringBoard has a lock screen manager";
}

TEST_F(Services, TheStockLowPowerAlertWaitsForUnlockingOtherAlertsDoNot) {
    // The argument picks the alert: true for the stock low power alert, false for another one.
    SpringBoardControl::activateAlert(true);
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 1);
    SpringBoardControl::setLocked(true);
    // While locked, the stock alert is activated but not yet presented, so the count stays at 1.
    // The other alert is presented at once and is not counted as stock.
    SpringBoardControl::activateAlert(true);
    SpringBoardControl::activateAlert(false);
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 1);
    // Unlocking presents the alert that waited, which brings the count to 2.
    SpringBoardControl::setLocked(false);
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 2);
    // Presents without an activation. That is why the list below has three stock presentations but
    // only two stock activations, and why the second presentation comes after the other alert's.
    SpringBoardControl::presentLowPowerAlert();
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 3);
    EXPECT_EQ(actions(), (std::vector<std::string>{
                             "activateAlertItem:SBLowPowerAlertItem",
                             "lowPowerAlertWillPresent",
                             "activateAlertItem:SBLowPowerAlertItem",
                             "activateAlertItem:SBAlertItem",
                             "alertWillPresent:SBAlertItem",
                             "lowPowerAlertWillPresent",
                             "lowPowerAlertWillPresent",
                         }));
}

TEST_F(Services, TheLowBatteryAlertComesAtTwentyAndAtTenPercentWithoutACharger) {
    struct Step {
        int level;
        bool charging;
        int alertsAfter;
    };
    frameworks::BatteryState battery;
    // The steps build on one another. 20 gives the first alert, 19 and 15 none, 10 the second and
    // 5 none. On the charger, 8 stays silent. After 30 without a charger, the drop to 4 passes
    // both thresholds at once and still gives a single alert, the third.
    for (Step step : {Step{50, false, 0}, Step{20, false, 1}, Step{19, false, 1},
                      Step{15, false, 1}, Step{10, false, 2}, Step{5, false, 2}, Step{30, true, 2},
                      Step{8, true, 2}, Step{30, false, 2}, Step{4, false, 3}}) {
        battery.level = step.level;
        battery.charging = step.charging;
        frameworks::BatteryControl::apply(battery);
        EXPECT_EQ(SpringBoardControl::stockAlerts(), step.alertsAfter) << step.level;
    }
}

} // namespace
