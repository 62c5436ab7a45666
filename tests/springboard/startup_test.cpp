// Orlet's settings and start-up, run in this process on a fresh platform for each case.

#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/services/activator.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/platform.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"
#include "springboard/settings.h"
#include "springboard/tweak.h"
#include "springboard/wording.h"
#include "testing/device_folder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

using foundation::Value;

namespace {

using orlet::state;

using frameworks::SpringBoardControl;

// What a window of Orlet's was told, as "selector" or "selector argument".
std::vector<std::string>& told() {
    // One list for the whole process, shared by the spy's methods and the probes that read it.
    // putUpWindowSpy empties it, so a probe sees only what came after its own spy went up.
    static std::vector<std::string> messages;
    return messages;
}

// Stands in for Orlet's shown window: it records the messages it gets.
void putUpWindowSpy() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls = runtime.lookUp("StartupWindowSpy");
    // Many probes call this, so the class is registered only when the runtime does not know it
    // yet.
    if (!cls) {
        cls =
            runtime.registerClass("StartupWindowSpy", "NSObject", objc::factoryFor<objc::Object>());
        runtime.define(
            cls, "_hideAlert", +[](Id, SEL) { told().push_back("_hideAlert"); }, "v@:");
        runtime.define(
            cls, "updateData:", +[](Id, SEL, Id) { told().push_back("updateData:"); }, "v@:@");
        // The encoding after the two hidden arguments is q for the 64-bit orientation and c for
        // the BOOL. The record keeps the orientation and drops the animated flag, so a probe
        // cannot tell the two kinds of turn apart.
        runtime.define(
            cls, "adjustViewForOrientation:animated:",
            +[](Id, SEL, long orientation, objc::BOOL) {
                told().push_back("adjustViewForOrientation: " + std::to_string(orientation));
            },
            "v@:qc");
    }
    // The probes compare the whole list, so a message left from an earlier window would make them
    // fail.
    told().clear();
    // Orlet sends its window messages to whatever state.orletAlert holds, which is how the spy
    // gets them. The fixture's TearDown lets go of it.
    state.orletAlert = cls->createInstance();
    state.active = true;
}

// Notification observers run on the main queue and not inside the posting, so a probe drains the
// queue before it looks at what followed.
void settle() {
    platform::MainQueue::shared().runDue();
}

Id springBoard() {
    return SpringBoardControl::application();
}

// With Orlet disabled a selector it adds may not be there. Asking first turns that into a probe
// that answers false instead of a message nobody handles.
bool answers(const Id& target, const char* selector) {
    return objc::respondsToSelector(target, objc::sel_registerName(selector));
}

// A slider at 0.3 sent with `selector` to `target`: whether the screen took its brightness.
bool takesTheSlidersBrightness(const Id& target, const char* selector) {
    if (!answers(target, selector)) return false;
    auto slider = makeView<UISlider>();
    slider->setValue(0.3f);
    objc::msgSend<void>(target, selector, Id(slider));
    // The slider holds a float: 0.3f differs from the double 0.3 by about 1.2e-8, so an exact
    // comparison would fail while 1e-6 leaves ample room.
    return std::fabs(UIScreen::mainScreen()->brightness() - 0.3) < 1e-6;
}

// A button of SpringBoard's pressed with Orlet's window up: whether the window was put away.
bool putsTheWindowAway(const char* selector) {
    putUpWindowSpy();
    objc::msgSend<void>(springBoard(), selector);
    settle();
    // Comparing the whole list also rejects a second _hideAlert or any other message sent along
    // with it.
    return told() == std::vector<std::string>{"_hideAlert"};
}

// Whether Orlet took the place of SpringBoard's low-battery alert: its window is up, or due once
// the gauge can be read (the registry tool is not in this device).
bool orletInsteadOfTheStockAlert() {
    settle();
    // Both halves are needed: a window of Orlet's beside a stock alert would not count as taking
    // its place.
    return (state.orletAlert || state.shouldShowBanner) && SpringBoardControl::stockAlerts() == 0;
}

Id orletsBulletin() {
    // Composed before the title is read below, so that the bulletin carries a title made from the
    // current snapshot.
    composeTitles(state.snapshot);
    Id bulletin = objc::msgSend<Id>(Id(objc::objc_getClass("BBBulletinRequest")), "new");
    objc::msgSend<void>(bulletin, "setSectionID:", foundation::CFSTR("com.apple.Preferences"));
    objc::msgSend<void>(bulletin, "setTitle:", foundation::box(state.wording.titleB));
    return bulletin;
}

// What SpringBoard does that Orlet changes, each done once on a fresh SpringBoard: whether Orlet's
// behaviour followed.
struct Probe {
    // Serves as the probe's identity as well: the expected and the actual results are lists of
    // these texts.
    const char* what;
    // Compared with the class a profile lacks, to leave out the probes that cannot work there.
    const char* className; // the class of SpringBoard's whose message it is
    bool fromTen;          // Orlet changes it on iOS 10 and later only
    // A plain function pointer, so the lambdas capture nothing and reach Orlet through the global
    // state and the platform's controls. It needs a fresh boot before each call.
    bool (*orletActed)();
};

// Expected and actual lists are both gathered in this table's order, so they can be compared as
// they are. A new row needs the right class name and fromTen, or expectedOn will disagree with the
// run.
const Probe probes[] = {
    {"a bulletin of Orlet's gets Orlet's icon", "BBBulletinRequest", false,
     [] {
         const char* icon = "/Library/Application Support/Orlet/batteryBanner.png";
         // The icon has to exist as a file in the simulated device, so its device path is turned
         // into a host path for writing. The comparison at the end uses the device path again,
         // since that is the one the image reports.
         std::filesystem::path file = platform::Environment::current().hostPath(icon);
         std::filesystem::create_directories(file.parent_path());
         writePngHeader(file, 20, 20);
         auto image =
             objc::msgSend<Id>(orletsBulletin(), "sectionIconImageWithFormat:", 0).as<UIImage>();
         // The cast gives null when the answer is not a UIImage, so that case counts as not acted
         // on.
         return image && image->path() == icon;
     }},
    {"the window turns after SpringBoard's wallpaper", "SBWallpaperController", false,
     [] {
         putUpWindowSpy();
         Id wallpaper =
             objc::msgSend<Id>(Id(objc::objc_getClass("SBWallpaperController")), "sharedInstance");
         // The two literals join into one selector. Its arguments are the new orientation, the
         // duration and the old orientation, and the spy must be told 3, the new one, and not 1.
         objc::msgSend<void>(wallpaper,
                             "activeInterfaceOrientationDidChangeToOrientation:"
                             "willAnimateWithDuration:fromOrientation:",
                             3L, 0.4, 1L);
         settle();
         return told() == std::vector<std::string>{"adjustViewForOrientation: 3"};
     }},
    {"SpringBoard's orientationChange: turns the window", "SpringBoard", false,
     [] {
         if (!answers(springBoard(), "orientationChange:")) return false;
         putUpWindowSpy();
         objc::msgSend<void>(springBoard(), "orientationChange:", Id());
         // Read without settling, so the turn must happen inside the message itself. No
         // orientation was supplied, so only the start of the record is checked.
         return told().size() == 1 && told()[0].starts_with("adjustViewForOrientation:");
     }},
    {"SpringBoard's adjustBrightness: sets the screen", "SpringBoard", false,
     [] { return takesTheSlidersBrightness(springBoard(), "adjustBrightness:"); }},
    {"a Low Power Mode change refreshes the window", "SpringBoard", false,
     [] {
         putUpWindowSpy();
         frameworks::BatterySaverControl::setMode(1);
         settle();
         return told() == std::vector<std::string>{"updateData:"};
     }},
    {"a battery change refreshes the window", "SpringBoard", false,
     [] {
         putUpWindowSpy();
         // Starts from the present battery and changes the level alone, so the other fields keep
         // the values the device had.
         frameworks::BatteryState battery = frameworks::BatteryControl::state();
         battery.level = 50;
         frameworks::BatteryControl::apply(battery);
         settle();
         return told() == std::vector<std::string>{"updateData:"};
     }},
    {"SpringBoard's powerSavingMode switches Low Power Mode", "SpringBoard", false,
     [] {
         if (!answers(springBoard(), "powerSavingMode")) return false;
         // Compared with the mode found beforehand, so the probe holds whichever mode the system
         // starts in.
         const int before = frameworks::BatterySaverControl::mode();
         objc::msgSend<void>(springBoard(), "powerSavingMode");
         return frameworks::BatterySaverControl::mode() != before;
     }},
    {"the home button puts the window away, and only that", "SpringBoard", false,
     [] {
         // The second half shows that SpringBoard's own handling of the press did not run. It
         // relies on boot having emptied the list of actions.
         return putsTheWindowAway("_handleMenuButtonEvent") &&
                SpringBoardControl::actions().empty();
     }},
    {"holding the home button puts the window away", "SpringBoard", false,
     [] { return putsTheWindowAway("_menuButtonWasHeld"); }},
    {"a double press puts the window away", "SpringBoard", false,
     [] { return putsTheWindowAway("handleMenuDoubleTap"); }},
    {"the simulated lock button puts the window away", "SpringBoard", false,
     [] { return putsTheWindowAway("_simulateLockButtonPress"); }},
    {"the simulated home button puts the window away", "SpringBoard", false,
     [] { return putsTheWindowAway("_simulateHomeButtonPress"); }},
    {"the low-battery alert item gives way to Orlet's", "SBAlertItemsController", false,
     [] {
         SpringBoardControl::activateAlert(true);
         return orletInsteadOfTheStockAlert();
     }},
    {"the low-battery alert's presentation brings Orlet's", "SBLowPowerAlertItem", false,
     [] {
         SpringBoardControl::presentLowPowerAlert();
         return orletInsteadOfTheStockAlert();
     }},
    {"the low-battery alert shows on the lock screen", "SBLowPowerAlertItem", false,
     [] {
         // The item is made directly and never presented, so this asks only for the answer to the
         // message.
         Id item = objc::objc_getClass("SBLowPowerAlertItem")->createInstance();
         return static_cast<bool>(objc::msgSend<objc::BOOL>(item, "shouldShowInLockScreen"));
     }},
    {"the long look's adjustBrightness: sets the screen", "NCNotificationLongLookViewController",
     true,
     [] {
         objc::Class cls = objc::objc_getClass("NCNotificationLongLookViewController");
         // The class may be absent, and the check stops before an instance is made from null.
         return cls && takesTheSlidersBrightness(cls->createInstance(), "adjustBrightness:");
     }},
    {"Orlet's long look gets its two entries", "NCNotificationLongLookViewController", true,
     [] {
         // Asked before the long look is opened, so a system without the class gives false and
         // opens nothing.
         if (!objc::objc_getClass("NCNotificationLongLookViewController")) return false;
         auto controller = frameworks::LongLookControl::open(orletsBulletin());
         settle();
         auto root =
             std::dynamic_pointer_cast<_NCNotificationViewControllerView>(controller->view());
         // A view of another class casts to null and counts as not acted on. Otherwise there must
         // be exactly two entries.
         return root && root->contentView()->interfaceActions()->objects().size() == 2;
     }},
};

// There is no SetUp: each case boots for itself, because its profile and preferences have to be
// chosen before Orlet starts.
class Orlet : public ::testing::Test {
protected:
    // Drops the window, the long look and the queued work, so nothing left by one system runs on
    // the next. probesActedOn calls it between probes and the test framework calls it once more at
    // the end, so it has to bear being run repeatedly.
    void TearDown() override {
        state.orletAlert = Id();
        frameworks::LongLookControl::reset();
        platform::MainQueue::shared().clear();
    }

    // Starts Orlet on a new platform over the same device folder. Preferences must be written
    // before this call to count at start-up. The fields of state are reset by hand because state
    // is a global that outlives the platform.
    void boot(platform::Profile profile = {}) {
        platform::setUp(profile, root.string(), "com.apple.springboard");
        state.orletAlert = Id();
        state.active = false;
        state.shouldShowBanner = false;
        OrletActivatorLoad();
        OrletStartup();
        // Forgets what start-up itself made SpringBoard do, so the actions a test reads are its
        // own.
        SpringBoardControl::actions().clear();
    }

    void writePreferences(const foundation::Dictionary& entries,
                          foundation::PlistFormat format = foundation::PlistFormat::Xml) {
        root.writePreferences(entries, format);
    }

    // Each probe on a SpringBoard of `profile` just started: the probes Orlet acted on.
    std::vector<std::string> probesActedOn(const platform::Profile& profile) {
        std::vector<std::string> acted;
        for (const Probe& probe : probes) {
            // A boot for each probe, because probes change the battery, the mode and the window
            // and would otherwise affect those after them.
            boot(profile);
            if (probe.orletActed()) acted.push_back(probe.what);
            TearDown();
        }
        return acted;
    }

    // The probes Orlet acts on at `version`, on a system without the class `lacking`.
    static std::vector<std::string> expectedOn(double version, std::string_view lacking = "") {
        // At 9.3 the two long-look probes drop out, while 10.0 meets the limit and keeps them.
        // Naming SBWallpaperController in `lacking` takes out its one probe as well. An empty
        // `lacking` matches no class name, so it removes nothing.
        std::vector<std::string> expected;
        for (const Probe& probe : probes)
            if ((!probe.fromTen || version >= 10) && probe.className != lacking)
                expected.push_back(probe.what);
        return expected;
    }

    // Made anew for each test but kept across the boots inside one, so a preferences file written
    // once holds for every probe of that test.
    DeviceFolder root{"startup"};
};

// No preferences are written first, so these are the fallback values. Other cases rely on them,
// such as darkMode 3 and bannerMode 0.
TEST_F(Orlet, SettingsDefaultWithoutAFile) {
    boot();
    EXPECT_TRUE(state.settings.enabled);
    EXPECT_TRUE(state.settings.pullDown);
    EXPECT_FALSE(state.settings.notifyWhenFull);
    EXPECT_EQ(state.settings.darkMode, 3);
    EXPECT_EQ(state.settings.bannerMode, 0);
    EXPECT_EQ(state.settings.switchesPerPage, 5);
    EXPECT_EQ(state.settings.switchesPerPageNC, 5);
}

TEST_F(Orlet, SettingsReadEveryKeyWithThePlatformsConversions) {
    // Mixes the forms a value may come in: words in different case for flags, a number for a flag,
    // and a number as text with spaces around it. The 0 and -7 show that page sizes are stored as
    // given and not clamped.
    writePreferences({{"enabled", Value("NO")},
                      {"pullDown", Value(0)},
                      {"notifyWhenFull", Value("Yes")},
                      {"darkMode", Value(" 2 ")},
                      {"bannerMode", Value(1)},
                      {"switchesPerPage", Value(0)},
                      {"switchesPerPageNC", Value(-7)},
                      {"customTMB", Value(true)}},
                     foundation::PlistFormat::Binary);
    // Only the platform is set up, without starting Orlet, so loadSettings is tested on its own.
    platform::setUp({}, root.string(), "com.apple.springboard");
    loadSettings();
    EXPECT_FALSE(state.settings.enabled);
    EXPECT_FALSE(state.settings.pullDown);
    EXPECT_TRUE(state.settings.notifyWhenFull);
    EXPECT_EQ(state.settings.darkMode, 2);
    EXPECT_EQ(state.settings.bannerMode, 1);
    EXPECT_EQ(state.settings.switchesPerPage, 0);
    EXPECT_EQ(state.settings.switchesPerPageNC, -7);
    EXPECT_TRUE(state.settings.customTMB);

    // The new file names two keys, so the rest must fall back: enabled returns from false to true.
    // 8589934597 is 2^33 + 5; cut to 32 bits it would read 5, the same as the default, so the full
    // value proves the width is kept.
    writePreferences({{"bannerMode", Value(1)}, {"switchesPerPage", Value(8589934597LL)}});
    loadSettings();
    EXPECT_TRUE(state.settings.enabled);
    EXPECT_EQ(state.settings.bannerMode, 1);
    EXPECT_EQ(state.settings.darkMode, 3);
    EXPECT_EQ(state.settings.switchesPerPage, 8589934597LL);
    EXPECT_FALSE(state.settings.customTMB);
}

TEST_F(Orlet, AnUnusableFileReadsAsEmpty) {
    // The first text is no property list at all; the second is one, but with an array where a
    // dictionary is needed.
    for (const char* bytes : {"garbage", "<plist><array><true/></array></plist>"}) {
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before it is loaded.
        std::ofstream(root.preferencesFile()) << bytes;
        // Set away from the defaults, so the checks pass only if loading puts them back.
        state.settings.enabled = false;
        state.settings.bannerMode = 2;
        loadSettings();
        EXPECT_TRUE(state.settings.enabled);
        EXPECT_EQ(state.settings.bannerMode, 0);
    }
}

TEST_F(Orlet, ARemovedKeyReturnsToItsDefaultAfterChanged) {
    writePreferences({{"notifyWhenFull", Value(true)}, {"darkMode", Value(1)}});
    boot();
    EXPECT_TRUE(state.settings.notifyWhenFull);
    // Keeps darkMode at 1, which is not its default of 3, to show that only the missing key goes
    // back.
    writePreferences({{"darkMode", Value(1)}});
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                         foundation::CFSTR("com.brennix.OrletPrefs.Changed"),
                                         nullptr, nullptr, true);
    EXPECT_TRUE(state.settings.notifyWhenFull)
        << "observers run on the main queue, not inside the posting";
    platform::MainQueue::shared().runDue();
    EXPECT_FALSE(state.settings.notifyWhenFull);
    EXPECT_EQ(state.settings.darkMode, 1);
}

struct SystemCase {
    const char* version;
    double number;
    const char* message;
};

TEST_F(Orlet, StartUpChangesWhatItsSystemHas) {
    const SystemCase cases[] = {
        {"9.3.5", 9.3, "iOS 9 or 8 doesnt matter"},
        {"10.0", 10.0, "iOS 10 configured !"},
        {"10.3.1", 10.3, "iOS 10 configured !"},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.version);
        platform::Profile profile;
        profile.systemVersion = c.version;
        EXPECT_EQ(probesActedOn(profile), expectedOn(c.number));

        // Booted again so that the log and the observers below come from one start with no probe
        // run on it.
        boot(profile);
        auto lines = platform::Log::shared().take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, 5);
        std::smatch match;
        // Asserted because the groups are read next. The \x1b parts are terminal colour codes. The
        // number after Tweak: may be any, so match[1] goes unchecked and only the message,
        // match[2], is compared.
        ASSERT_TRUE(std::regex_match(
            lines[0].text, match,
            std::regex("\x1b\\[1;36m\\[Orlet\\] \x1b\\[m\x1b\\[0;36mTweak:([0-9]+)\x1b\\[m "
                       "\x1b\\[0;30;46mDEBUG:\x1b\\[m (.*)")))
            << lines[0].text;
        EXPECT_EQ(match[2], c.message);

        std::vector<std::string> observers;
        for (const auto& o : platform::NotificationHub::shared().observers())
            observers.push_back(o.center + " " + o.name + " " + std::to_string(o.behavior));
        // Compares the order of registration too, and a second registration of the same name would
        // fail.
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

TEST_F(Orlet, DisabledChangesNothingYetTheListenerRegisters) {
    writePreferences({{"enabled", Value(false)}});
    platform::Profile ten;
    ten.systemVersion = "10.3.1";
    // The preferences file stays in the device folder, so Orlet is disabled at every probe's boot.
    EXPECT_EQ(probesActedOn(ten), std::vector<std::string>{});
    boot(ten);
    EXPECT_TRUE(platform::NotificationHub::shared().observers().empty());
    EXPECT_TRUE(platform::Log::shared().take().empty());
    // The listener comes from OrletActivatorLoad, which boot calls apart from OrletStartup, so it
    // is there although start-up observed nothing.
    ASSERT_EQ(frameworks::ActivatorControl::listeners().size(), 1u);
    EXPECT_EQ(frameworks::ActivatorControl::listeners()[0].name, "com.brennix.OrletActivator");
    EXPECT_EQ(frameworks::ActivatorControl::listeners()[0].className, "OrletActivator");
    // SpringBoard's own low-battery alert comes up as it would without Orlet.
    SpringBoardControl::activateAlert(true);
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 1);
    EXPECT_FALSE(state.orletAlert);
}

// The listener is an instance of a class the plug-in makes at run time, its one method part of the
// class as made: no change to a class is recorded for it, and an event reaches it by message.
TEST_F(Orlet, TheListenerIsAClassOfItsOwnMadeAtLoad) {
    boot();
    std::vector<std::string> made = objc::Runtime::shared().classesCreatedAtRunTime();
    // Counted rather than looked up, so making the class twice would fail.
    EXPECT_EQ(std::count(made.begin(), made.end(), "OrletActivator"), 1);
    objc::Class listener = objc::objc_getClass("OrletActivator");
    ASSERT_TRUE(listener);
    EXPECT_EQ(objc::class_getSuperclass(listener), objc::objc_getClass("NSObject"));
    EXPECT_TRUE(objc::class_respondsToSelector(listener,
                                               objc::sel_registerName("activator:receiveEvent:")));
    for (const objc::ChangeRecord& change : objc::Runtime::shared().changes())
        EXPECT_NE(change.className, "OrletActivator") << change.selector;
    // Loaded again on the same system, it registers another listener of the same class.
    OrletActivatorLoad();
    ASSERT_EQ(frameworks::ActivatorControl::listeners().size(), 2u);
    EXPECT_EQ(frameworks::ActivatorControl::listeners()[1].className, "OrletActivator");
    EXPECT_EQ(objc::objc_getClass("OrletActivator"), listener);
    frameworks::ActivatorControl::fireEvent();
    settle();
    EXPECT_TRUE(state.orletAlert) << "an event asks for the alert";
}

TEST_F(Orlet, AMissingClassLeavesOnlyItsChangesOut) {
    platform::Profile profile;
    profile.lacking = {"SBWallpaperController"};
    // Any number below 10 gives the same list here; what the case tests is that the one wallpaper
    // probe is gone and the others still work.
    EXPECT_EQ(probesActedOn(profile), expectedOn(9.3, "SBWallpaperController"));
}

TEST_F(Orlet, ReplacementsCallThroughToSpringBoard) {
    boot();
    Id springBoard = SpringBoardControl::application();
    // No spy is put up in this case, so the button is held with no window of a probe's to put
    // away.
    objc::msgSend<void>(springBoard, "_menuButtonWasHeld");
    objc::msgSend<void>(springBoard, "batteryStatusDidChange:", Id());
    objc::msgSend<void>(springBoard, "powerSavingMode");
    // Switching Low Power Mode is announced to SpringBoard, which handles it first.
    EXPECT_EQ(SpringBoardControl::actions(),
              (std::vector<std::string>{"menuButtonWasHeld", "batteryStatusDidChange",
                                        "batterySaverModeChanged:1"}));
    // Orlet's alert is shown on the lock screen too; the replacement does not ask SpringBoard.
    EXPECT_TRUE(objc::msgSend<objc::BOOL>(
        objc::objc_getClass("SBLowPowerAlertItem")->createInstance(), "shouldShowInLockScreen"));
}

} // namespace
