// Orlet's presentation in SpringBoard: routing a due alert, the one window and its completion, the
// triggers and live updates, the commands and SpringBoard's buttons, rotation, brightness and Low
// Power Mode. The window here is a stand-in that records what it is told.

#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/services/activator.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/platform.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"
#include "springboard/power.h"
#include "springboard/settings.h"
#include "springboard/tweak.h"
#include "springboard/wording.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

using foundation::Value;
using frameworks::SpringBoardControl;
using objc::Id;
using objc::SEL;

namespace {

using orlet::state;

// What an alert window was told, in order.
class FakeAlert final : public objc::Object {
public:
    Value record;
    long orientation = 0;
    bool dueWhenMade = false;
    objc::Block<void()> completion;
    int shows = 0;
    int hides = 0;
    std::vector<Value> updates;
    std::vector<long> turns;
};

// The pointers are weak so that this list does not keep a window alive, which lets a test check
// that Orlet released it. An expired entry stays in the list, so the size still counts every
// window made since boot.
std::vector<std::weak_ptr<FakeAlert>>& madeAlerts() {
    static std::vector<std::weak_ptr<FakeAlert>> alerts;
    return alerts;
}

Id fakeInit(Id self, SEL, Id record, long orientation) {
    auto alert = self.as<FakeAlert>();
    alert->record = foundation::unbox(record);
    alert->orientation = orientation;
    alert->dueWhenMade = state.shouldShowBanner;
    madeAlerts().push_back(alert);
    return self;
}
void fakeSetCompletion(Id self, SEL, Id completion) {
    self.as<FakeAlert>()->completion = objc::Block<void()>(completion);
}
void fakeShow(Id self, SEL) {
    ++self.as<FakeAlert>()->shows;
}
// The real window calls its completion when the fade ends, on the main queue.
void fakeHide(Id self, SEL) {
    auto alert = self.as<FakeAlert>();
    ++alert->hides;
    dispatch_async(dispatch_get_main_queue(), [alert] { alert->completion(); });
}
void fakeUpdate(Id self, SEL, Id record) {
    self.as<FakeAlert>()->updates.push_back(foundation::unbox(record));
    SpringBoardControl::actions().push_back("orlet:updateData");
}
void fakeTurn(Id self, SEL, long orientation, objc::BOOL) {
    self.as<FakeAlert>()->turns.push_back(orientation);
}

void registerFakeAlert() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls =
        runtime.registerClass("OrletAlert", "NSObject", objc::factoryFor<FakeAlert>());
    runtime.define(cls, "initWithData:andOrientation:", &fakeInit, "@@:@q");
    runtime.define(cls, "setCompletion:", &fakeSetCompletion, "v@:@?");
    runtime.define(cls, "_showAlert", &fakeShow, "v@:");
    runtime.define(cls, "_hideAlert", &fakeHide, "v@:");
    runtime.define(cls, "updateData:", &fakeUpdate, "v@:@");
    runtime.define(cls, "adjustViewForOrientation:animated:", &fakeTurn, "v@:qc");
}

class Presentation : public ::testing::Test {
protected:
    void SetUp() override { boot(); }
    void TearDown() override { state.orletAlert = Id(); }

    void boot(std::string version = "9.3.5") {
        platform::Profile profile;
        profile.systemVersion = std::move(version);
        platform::setUp(profile, root.string(), "com.apple.springboard");
        registerFakeAlert();
        madeAlerts().clear();
        state.shouldShowBanner = false;
        state.orletAlert = Id();
        state.active = false;
        orlet::state._transaction = nullptr;
        OrletActivatorLoad();
        OrletStartup();
        SpringBoardControl::actions().clear();
    }

    // Takes effect at the next boot, since SetUp has already started Orlet.
    void writeDisabled() { root.writePreferences({{"enabled", Value(false)}}); }

    static void settle() { platform::MainQueue::shared().runDue(); }
    // Null means that no such window was made or that it has been released since.
    static std::shared_ptr<FakeAlert> alert(std::size_t index) {
        return index < madeAlerts().size() ? madeAlerts()[index].lock() : nullptr;
    }
    static std::size_t alertsMade() { return madeAlerts().size(); }
    // A Darwin notification carries nothing but its name, so this helper has no user info. The
    // brightness, which needs a value, goes through the distributed centre below.
    static void post(const char* name) {
        CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                             foundation::CFSTR(name), nullptr, nullptr, true);
        settle();
    }
    // Without a text the dictionary is still sent but lacks the key, which is a different input
    // from an unreadable number.
    static void postBrightness(std::optional<std::string> text) {
        foundation::Dictionary info;
        if (text) info.emplace("brightness", Value(*text));
        CFNotificationCenterPostNotification(CFNotificationCenterGetDistributedCenter(),
                                             foundation::CFSTR("com.brennix.OrletPrefs.Brightness"),
                                             nullptr, foundation::box(Value(info)), true);
        settle();
    }
    static void send(const char* selector) {
        objc::msgSend<void>(SpringBoardControl::application(), selector);
        settle();
    }
    static std::vector<std::string> actions() { return SpringBoardControl::actions(); }
    // Starts from the current state, so the level and the charger change and the other figures
    // stay as they were.
    static void setBattery(int level, bool charging) {
        frameworks::BatteryState battery = frameworks::BatteryControl::state();
        battery.level = level;
        battery.charging = charging;
        frameworks::BatteryControl::apply(battery);
        settle();
    }

    DeviceFolder root{"presentation"};
};

TEST_F(Presentation, DeliveryFollowsTheBannerModeAndTheLock) {
    struct Case {
        std::int64_t mode;
        bool locked;
        bool due;
        bool windowShown;
        bool dueAfter;
    };
    const Case cases[] = {
        {0, false, true, true, false},   {0, true, true, false, true},
        {1, false, true, false, false},  {1, true, true, false, false},
        {2, false, true, false, true},   {2, true, true, false, true},
        {5, false, true, false, false},  {-1, false, true, false, false},
        {0, false, false, false, false},
    };
    for (const Case& c : cases) {
        boot();
        state.settings.bannerMode = c.mode;
        SpringBoardControl::setLocked(c.locked);
        state.shouldShowBanner = c.due;
        OrletAction();
        SCOPED_TRACE("bannerMode " + std::to_string(c.mode) + (c.locked ? " locked" : ""));
        EXPECT_EQ(alertsMade(), c.windowShown ? 1u : 0u);
        EXPECT_EQ(state.active, c.windowShown);
        EXPECT_EQ(state.shouldShowBanner, c.dueAfter);
    }
}

TEST_F(Presentation, OneWindowAtATimeAndAFreshOneAfterItsCompletion) {
    state.shouldShowBanner = true;
    OrletAction();
    auto first = alert(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shows, 1);
    EXPECT_TRUE(first->dueWhenMade);
    EXPECT_EQ(state.orletAlert, Id(first));
    EXPECT_EQ(first->record.dictionary()->size(), 11u);
    EXPECT_NE(first->record.objectForKey("alertTitle").textOr(""), "");

    // A second request while it is shown: the texts are composed afresh, nothing else.
    frameworks::BatteryState battery = frameworks::BatteryControl::state();
    battery.level = 42;
    frameworks::BatteryControl::apply(battery);
    state.shouldShowBanner = true;
    OrletAction();
    EXPECT_EQ(alertsMade(), 1u);
    EXPECT_FALSE(state.shouldShowBanner);
    EXPECT_EQ(state.wording.charger.batteryLevel, 42);

    removeAlert();
    EXPECT_TRUE(state.active) << "on its way out until the fade ends";
    settle();
    EXPECT_FALSE(state.orletAlert);
    EXPECT_FALSE(state.active);
    first.reset();
    EXPECT_FALSE(alert(0)) << "the window object is released";

    UIApplication::setInterfaceOrientation(3);
    state.shouldShowBanner = true;
    OrletAction();
    ASSERT_EQ(alertsMade(), 2u);
    EXPECT_EQ(alert(1)->orientation, 3);
}

// A tap and then a button both hide the window; each hide reports. Only the report of the window
// still held clears the state, so a newer window outlives an older window's late report.
TEST_F(Presentation, ALateCompletionOfAnOlderWindowLeavesTheNewOneAlone) {
    state.shouldShowBanner = true;
    OrletAction();
    auto first = alert(0);
    objc::msgSend<void>(Id(first), "_hideAlert");
    objc::msgSend<void>(Id(first), "_hideAlert");
    settle();
    EXPECT_FALSE(state.orletAlert);
    EXPECT_FALSE(state.active);

    state.shouldShowBanner = true;
    OrletAction();
    auto second = alert(1);
    ASSERT_TRUE(second);
    first->completion(); // the first window's fade reports once more
    EXPECT_EQ(state.orletAlert, Id(second));
    EXPECT_TRUE(state.active);

    removeAlert();
    EXPECT_EQ(second->hides, 1) << "the new window can still be dismissed";
    settle();
    EXPECT_FALSE(state.orletAlert);
}

TEST_F(Presentation, ARequestWhileLockedIsHeldUntilACallWhileUnlocked) {
    struct Case {
        const char* name;
        void (*call)();
    };
    const Case cases[] = {
        {"showAlert notification", [] { post("com.brennix.OrletPrefs.showAlert"); }},
        {"Activator", [] { frameworks::ActivatorControl::fireEvent(); }},
        {"low-power item", [] { SpringBoardControl::activateAlert(true); }},
    };
    for (const Case& c : cases) {
        boot();
        SCOPED_TRACE(c.name);
        SpringBoardControl::setLocked(true);
        SpringBoardControl::activateAlert(true);
        post("com.brennix.OrletPrefs.showAlert");
        EXPECT_EQ(alertsMade(), 0u);
        EXPECT_TRUE(state.shouldShowBanner);
        SpringBoardControl::setLocked(false);
        c.call();
        EXPECT_EQ(alertsMade(), 1u);
        EXPECT_FALSE(state.shouldShowBanner);
        EXPECT_EQ(SpringBoardControl::stockAlerts(), 0);
    }
}

TEST_F(Presentation, TheShowAlertNotificationAloneShowsNothing) {
    // The notification delivers an alert that is already due. It does not make one due, and boot
    // left the flag false.
    post("com.brennix.OrletPrefs.showAlert");
    EXPECT_EQ(alertsMade(), 0u);
}

TEST_F(Presentation, TheLowPowerItemGivesWayOtherItemsAreSpringBoards) {
    SpringBoardControl::activateAlert(false);
    EXPECT_FALSE(state.shouldShowBanner);
    EXPECT_EQ(alertsMade(), 0u);
    EXPECT_EQ(actions(), (std::vector<std::string>{"activateAlertItem:SBAlertItem",
                                                   "alertWillPresent:SBAlertItem"}));
    SpringBoardControl::activateAlert(true);
    ASSERT_EQ(alertsMade(), 1u);
    EXPECT_TRUE(alert(0)->dueWhenMade);
    removeAlert();
    settle();
    SpringBoardControl::presentLowPowerAlert();
    EXPECT_EQ(alertsMade(), 2u);
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 0);
    EXPECT_TRUE(objc::msgSend<objc::BOOL>(
        objc::objc_getClass("SBLowPowerAlertItem")->createInstance(), "shouldShowInLockScreen"));
}

TEST_F(Presentation, ASubclassOfTheLowPowerItemCountsAndWithoutTheClassNoItemDoes) {
    objc::Class subclass = objc::objc_allocateClassPair(objc::objc_getClass("SBLowPowerAlertItem"),
                                                        "SBLowPowerAlertItemVariant", 0);
    objc::objc_registerClassPair(subclass);
    objc::msgSend<void>(
        objc::msgSend<Id>(Id(objc::objc_getClass("SBAlertItemsController")), "sharedInstance"),
        "activateAlertItem:", subclass->createInstance());
    EXPECT_EQ(alertsMade(), 1u);

    platform::Profile lacking;
    lacking.lacking = {"SBLowPowerAlertItem"};
    platform::setUp(lacking, root.string(), "com.apple.springboard");
    registerFakeAlert();
    madeAlerts().clear();
    state.orletAlert = Id();
    state.active = false;
    OrletStartup();
    SpringBoardControl::activateAlert(false);
    EXPECT_EQ(alertsMade(), 0u);
    EXPECT_FALSE(state.shouldShowBanner);
    EXPECT_EQ(actions().front(), "activateAlertItem:SBAlertItem");

    // Started again on a system that has the class: the class kept from the first start is it.
    boot();
    SpringBoardControl::activateAlert(true);
    EXPECT_EQ(alertsMade(), 1u);
}

TEST_F(Presentation, FallingToTwentyPercentShowsOrletsWindowAndNotTheStockAlert) {
    setBattery(21, false);
    EXPECT_EQ(alertsMade(), 0u);
    setBattery(20, false);
    EXPECT_EQ(alertsMade(), 1u);
    EXPECT_EQ(SpringBoardControl::stockAlerts(), 0);
    EXPECT_EQ(state.wording.charger.batteryLevel, 20);
}

TEST_F(Presentation, LiveUpdatesComeAfterSpringBoardsOwnHandling) {
    setBattery(50, false);
    frameworks::BatterySaverControl::setMode(1);
    EXPECT_EQ(actions(),
              (std::vector<std::string>{"batteryStatusDidChange", "batterySaverModeChanged:1"}))
        << "without a window only SpringBoard acts";

    state.shouldShowBanner = true;
    OrletAction();
    SpringBoardControl::actions().clear();
    setBattery(35, true);
    frameworks::BatterySaverControl::setMode(0);
    EXPECT_EQ(actions(),
              (std::vector<std::string>{"batteryStatusDidChange", "orlet:updateData",
                                        "batterySaverModeChanged:0", "orlet:updateData"}));
    auto window = alert(0);
    ASSERT_EQ(window->updates.size(), 2u);
    EXPECT_TRUE(window->updates[0].objectForKey("isCharging").boolValue());
    EXPECT_EQ(window->updates[0].dictionary()->size(), 11u);
    EXPECT_EQ(state.wording.charger.batteryLevel, 35);
}

TEST_F(Presentation, ScreenChangedHidesAShownWindowOnly) {
    post("com.apple.springboard.screenchanged");
    state.shouldShowBanner = true;
    OrletAction();
    auto window = alert(0);
    post("com.apple.springboard.screenchanged");
    EXPECT_EQ(window->hides, 1);
    EXPECT_FALSE(state.orletAlert);
}

TEST_F(Presentation, TwoActivatorEventsWithAWindowShownKeepTheOneWindow) {
    frameworks::ActivatorControl::fireEvent();
    frameworks::ActivatorControl::fireEvent();
    EXPECT_EQ(alertsMade(), 1u);
    EXPECT_FALSE(state.shouldShowBanner);
    EXPECT_EQ(alert(0)->shows, 1);
}

TEST_F(Presentation, TheHomeButtonOnlyPutsTheWindowAwayTheOthersAlsoActAsUsual) {
    struct Case {
        const char* selector;
        const char* stock;
        bool stockWithWindow;
    };
    const Case cases[] = {
        {"_handleMenuButtonEvent", "handleMenuButtonEvent", false},
        {"_menuButtonWasHeld", "menuButtonWasHeld", true},
        {"handleMenuDoubleTap", "handleMenuDoubleTap", true},
        {"_simulateLockButtonPress", "simulateLockButtonPress", true},
        {"_simulateHomeButtonPress", "simulateHomeButtonPress", true},
    };
    for (const Case& c : cases) {
        boot();
        SCOPED_TRACE(c.selector);
        state.shouldShowBanner = true;
        OrletAction();
        auto window = alert(0);
        send(c.selector);
        EXPECT_EQ(window->hides, 1);
        EXPECT_FALSE(state.orletAlert);
        send(c.selector);
        EXPECT_EQ(window->hides, 1);
        std::vector<std::string> stock(c.stockWithWindow ? 2 : 1, c.stock);
        EXPECT_EQ(actions(), stock);
    }
}

TEST_F(Presentation, TheWindowTurnsAfterSpringBoard) {
    Id wallpaper =
        objc::msgSend<Id>(Id(objc::objc_getClass("SBWallpaperController")), "sharedInstance");
    const char* rotation =
        "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:fromOrientation:";
    objc::msgSend<void>(wallpaper, rotation, 3L, 0.4, 1L);
    settle();
    state.shouldShowBanner = true;
    OrletAction();
    auto window = alert(0);
    objc::msgSend<void>(wallpaper, rotation, 4L, 0.4, 3L);
    EXPECT_TRUE(window->turns.empty()) << "not inside SpringBoard's rotation";
    settle();
    EXPECT_EQ(window->turns, std::vector<long>{4});
    EXPECT_EQ(actions(), (std::vector<std::string>{"interfaceOrientationDidChange:3",
                                                   "interfaceOrientationDidChange:4"}));

    objc::msgSend<void>(wallpaper, rotation, 2L, 0.4, 4L);
    window->completion(); // its fade ends before the turn is due
    settle();
    EXPECT_EQ(window->turns, std::vector<long>{4}) << "the window left before it could turn";
}

TEST_F(Presentation, SpringBoardsOrientationChangeTurnsAShownWindowToTheStatusBar) {
    auto turn = [] {
        objc::msgSend<void>(SpringBoardControl::application(), "orientationChange:", Id());
    };
    turn(); // without a window nothing happens
    state.shouldShowBanner = true;
    OrletAction();
    UIApplication::setInterfaceOrientation(4);
    turn();
    EXPECT_EQ(alert(0)->turns, std::vector<long>{4});
}

TEST_F(Presentation, BrightnessFromTheBannerBelowOneIsAppliedAndKeepsItsTransaction) {
    struct Case {
        std::optional<std::string> text;
        double brightness;
    };
    // The rows run in order on one boot and depend on each other. "1.000000" and "7" are not below
    // one and are ignored, so the brightness stays at the first row's 0.99 and is not cut down to
    // it. A missing text counts as 0.
    const Case cases[] = {
        {"0.990000", 0.99}, {"1.000000", 0.99},  {"7", 0.99},
        {"0.250000", 0.25}, {std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        postBrightness(c.text);
        EXPECT_NEAR(frameworks::DisplayControl::brightness(), c.brightness, 1e-6)
            << c.text.value_or("(none)");
    }
    const auto& transactions = frameworks::DisplayControl::transactions();
    // Five commands, one transaction: the banner's command reuses the handle and never ends it.
    EXPECT_EQ(transactions.created, 1);
    EXPECT_EQ(transactions.open(), 1);
}

TEST_F(Presentation, SpringBoardsSliderEndsItsTransactionWhenTheFingerLifts) {
    auto slider = makeView<UISlider>();
    struct Step {
        float value;
        bool tracking;
        std::int64_t created;
        std::int64_t open;
    };
    // The first two steps are one drag and share a transaction. At 0.5 the finger has lifted, so
    // that transaction ends. The step at 0.6 is a touch of its own that opens a second one and
    // ends it at once.
    for (Step step : {Step{0.3f, true, 1, 1}, Step{0.4f, true, 1, 1}, Step{0.5f, false, 1, 0},
                      Step{0.6f, false, 2, 0}}) {
        slider->setValue(step.value);
        slider->setTracking(step.tracking);
        objc::msgSend<void>(SpringBoardControl::application(), "adjustBrightness:", Id(slider));
        const auto& transactions = frameworks::DisplayControl::transactions();
        EXPECT_EQ(transactions.created, step.created) << step.value;
        EXPECT_EQ(transactions.open(), step.open) << step.value;
        EXPECT_NEAR(UIScreen::mainScreen()->brightness(), step.value, 1e-6);
    }
}

TEST_F(Presentation, OnEightTheScreenItselfTakesTheBrightness) {
    boot("8.0");
    // Before the boot above, SetUp had already started a 9.3.5 system; here both the slider and
    // the banner's command must set the screen and create no transaction.
    auto slider = makeView<UISlider>();
    slider->setValue(0.2f);
    objc::msgSend<void>(SpringBoardControl::application(), "adjustBrightness:", Id(slider));
    EXPECT_NEAR(UIScreen::mainScreen()->brightness(), 0.2, 1e-6);
    postBrightness("0.700000");
    EXPECT_NEAR(UIScreen::mainScreen()->brightness(), 0.7, 1e-6);
    EXPECT_EQ(frameworks::DisplayControl::transactions().created, 0);
}

TEST_F(Presentation, LowPowerModeTogglesFromEitherCommand) {
    post("com.brennix.OrletPrefs.PSM");
    EXPECT_EQ(frameworks::BatterySaverControl::mode(), 1);
    post("com.brennix.OrletPrefs.PSM");
    EXPECT_EQ(frameworks::BatterySaverControl::mode(), 0);
    // The selector must flip the same mode as the notification, so after one round of on and off
    // it turns the mode on again.
    send("powerSavingMode");
    EXPECT_EQ(frameworks::BatterySaverControl::mode(), 1);
    EXPECT_EQ(actions(),
              (std::vector<std::string>{"batterySaverModeChanged:1", "batterySaverModeChanged:0",
                                        "batterySaverModeChanged:1"}));
}

TEST_F(Presentation, AFailedGaugeReadingKeepsTheRequestDue) {
    boot("10.2"); // the device has no registry tool here, so sampling the gauge fails
    state.shouldShowBanner = true;
    OrletAction();
    EXPECT_EQ(alertsMade(), 0u);
    EXPECT_TRUE(state.shouldShowBanner);
}

TEST_F(Presentation, TheLockScreenOfOldSystemsIsTheAwayController) {
    boot("6.1");
    SpringBoardControl::setLocked(true);
    // Only the away controller can answer on this version, so both states are checked before the
    // alert is asked for.
    EXPECT_TRUE(isLocked());
    SpringBoardControl::setLocked(false);
    EXPECT_FALSE(isLocked());
    frameworks::ActivatorControl::fireEvent();
    EXPECT_EQ(alertsMade(), 1u);
}

TEST_F(Presentation, AnActivatorEventShowsTheAlertWithOrletDisabled) {
    writeDisabled();
    // SetUp has already booted with Orlet enabled, so the new preference needs a second start.
    boot();
    // Startup replaced no methods, which proves that Orlet is off. The event still works because
    // OrletActivatorLoad is called apart from OrletStartup.
    EXPECT_TRUE(objc::Runtime::shared().changes().empty());
    frameworks::ActivatorControl::fireEvent();
    EXPECT_EQ(alertsMade(), 1u);
}

} // namespace
