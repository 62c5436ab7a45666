// Orlet's long look on iOS 10, in one SpringBoard process: which long looks it decorates, the two
// entries it adds, the controls row's slider, icons and toggles, and the shared brightness
// transaction. The bulletin is any object that answers `section`, `title` and `message`.

#include "common/grid.h"
#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/platform.h"
#include "platform/uikit/UIInterfaceAction.h"
#include "platform/uikit/UIKit.h"
#include "springboard/tweak.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

using frameworks::DisplayControl;
using frameworks::LongLookControl;
using objc::Id;
using objc::SEL;

namespace {

class TestBulletin final : public objc::Object {
public:
    std::string section, title, message;
};

Id textOf(const std::string& text) {
    return foundation::box(foundation::Value(text));
}

// Runs at every boot, after the platform is set up and before `bulletin` looks the class up by
// name.
void registerTestBulletin() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls =
        runtime.registerClass("TestBulletin", "NSObject", objc::factoryFor<TestBulletin>());
    // The unary plus turns the lambda into a plain function pointer. "@@:" is the Objective-C type
    // encoding for a method that returns an object and takes only self and the selector.
    runtime.define(
        cls, "section", +[](Id self, SEL) { return textOf(self.as<TestBulletin>()->section); },
        "@@:");
    runtime.define(
        cls, "title", +[](Id self, SEL) { return textOf(self.as<TestBulletin>()->title); }, "@@:");
    runtime.define(
        cls, "message", +[](Id self, SEL) { return textOf(self.as<TestBulletin>()->message); },
        "@@:");
}

// Runs Orlet inside a simulated SpringBoard. A test may write preferences, then boots, opens a
// long look and inspects the views by their accessibility identifiers. Several tests boot once per
// case; the assets are installed once per test, as they stay valid for all its boots.
class LongLook : public ::testing::Test {
protected:
    void SetUp() override { installAssets(); }
    void TearDown() override {
        // Blocks still waiting are dropped before the long look is reset, so that none of them
        // runs in a later test against views that are gone.
        platform::MainQueue::shared().clear();
        LongLookControl::reset();
    }

    void installAssets() {
        auto folder = root / "Library/Application Support/Orlet";
        // Must exist before the copies. The bundle is a directory, which is why the copy is
        // recursive; for the two pictures that option changes nothing.
        std::filesystem::create_directories(folder);
        for (const char* asset : {"lowBright.png", "highBright.png", "OrletFSNC10.bundle"})
            std::filesystem::copy(std::filesystem::path(ORLET_ASSETS) / asset, folder / asset,
                                  std::filesystem::copy_options::recursive);
    }

    void writePreferences(const foundation::Dictionary& entries) { root.writePreferences(entries); }

    // SpringBoard with Orlet started, on a system of `version` and a screen of `width`×`height`.
    void boot(double width = 375, double height = 667, std::string idiom = "phone",
              std::string version = "10.3.1") {
        platform::Profile profile;
        profile.systemVersion = std::move(version);
        profile.machine = "iPhone9,3";
        profile.screenWidth = width;
        profile.screenHeight = height;
        profile.idiom = std::move(idiom);
        // The order matters: the platform first, then the test's own class in its runtime, and
        // Orlet's startup last.
        platform::setUp(profile, root.string(), "com.apple.springboard");
        registerTestBulletin();
        OrletStartup();
    }

    // The defaults describe a bulletin that gets decorated; a test that wants a refusal changes
    // the section.
    static Id bulletin(std::string section = "com.apple.Preferences",
                       std::string title = "Low Battery") {
        Id made = objc::objc_getClass("TestBulletin")->createInstance();
        made.as<TestBulletin>()->section = std::move(section);
        made.as<TestBulletin>()->title = std::move(title);
        made.as<TestBulletin>()->message = "20% of battery remaining";
        return made;
    }

    // Expands the bulletin and runs the main queue: its layout passes and the toggles' turn.
    std::shared_ptr<NCNotificationLongLookViewController> open(const Id& expanded = bulletin()) {
        auto controller = LongLookControl::open(expanded);
        // Without this the row of toggles would still be empty, since they are added in a later
        // turn of the main queue.
        platform::MainQueue::shared().runDue();
        return controller;
    }

    static std::vector<Id> entries(const NCNotificationLongLookViewController& controller) {
        // The cast gives null for any other root view class, and the test then sees no entries
        // instead of crashing.
        auto view = std::dynamic_pointer_cast<_NCNotificationViewControllerView>(controller.view());
        return view ? view->contentView()->interfaceActions()->objects() : std::vector<Id>{};
    }

    static std::shared_ptr<UIInterfaceAction> entry(const NCNotificationLongLookViewController& c,
                                                    std::size_t index) {
        auto all = entries(c);
        // Null past the end, so a missing entry fails the caller's ASSERT rather than reading
        // outside the vector.
        return index < all.size() ? all[index].as<UIInterfaceAction>() : nullptr;
    }

    // Null when the view is not of the requested type, so callers assert the result before using
    // it.
    template <class T = UIView> static std::shared_ptr<T> view(const std::string& identifier) {
        return std::dynamic_pointer_cast<T>(UIKitControl::findView(identifier));
    }

    // A missing row gives an empty list, which the comparison with the expected positions reports
    // as a difference.
    static std::vector<double> toggleXs() {
        std::vector<double> xs;
        if (auto toggles = view("togglesView"))
            for (const auto& toggle : toggles->subviews())
                xs.push_back(toggle->frame().origin.x);
        return xs;
    }

    DeviceFolder root{"longlook"};
};

TEST_F(LongLook, OrletsLongLookGetsTheTwoEntriesOnceAndANewLongLookAgain) {
    boot();
    auto first = open();
    auto powerSaving = entry(*first, 0);
    auto controls = entry(*first, 1);
    // Stops the test unless there are exactly two, so the checks that follow can rely on both the
    // count and the order: power saving first, controls second.
    ASSERT_EQ(entries(*first).size(), 2u);
    ASSERT_TRUE(powerSaving && controls);
    EXPECT_EQ(powerSaving->title(), "Activate battery saving mode");
    EXPECT_EQ(powerSaving->type(), 0);
    EXPECT_TRUE(powerSaving->isEnabled());
    EXPECT_FALSE(powerSaving->customContentView());
    ASSERT_TRUE(controls->customContentView());
    EXPECT_EQ(controls->customContentView()->accessibilityIdentifier(), "containerView");
    EXPECT_FALSE(controls->isEnabled());
    EXPECT_FALSE(controls->isFocused());
    EXPECT_FALSE(controls->isPreferred());
    EXPECT_TRUE(controls->choose() == false) << "the controls row cannot be chosen";

    // Hides the fixture's folder of the same name for the rest of this test.
    auto root = std::dynamic_pointer_cast<_NCNotificationViewControllerView>(first->view());
    long passes = root->layoutPasses();
    EXPECT_GE(passes, 2) << "setting the entries asks for another pass";
    // Layout is provoked in two ways, through the view and by calling the controller's method
    // directly. Each further pass goes through the code that adds the entries, so it must
    // recognise that they are there: the same two objects remain and the toggles stay at five.
    root->setNeedsLayout();
    objc::msgSend<void>(Id(first), "viewWillLayoutSubviews");
    platform::MainQueue::shared().runDue();
    EXPECT_GT(root->layoutPasses(), passes);
    EXPECT_EQ(entries(*first), (std::vector<Id>{Id(powerSaving), Id(controls)}));
    EXPECT_EQ(view("togglesView")->subviews().size(), 5u) << "no second row of toggles";

    // Opening another long look closes the first. The new one gets entries of its own, so the mark
    // of being decorated belongs to one long look and not to the process.
    auto second = open();
    EXPECT_FALSE(first->isOpen());
    ASSERT_EQ(entries(*second).size(), 2u);
    EXPECT_NE(entries(*second)[0], Id(powerSaving));
}

TEST_F(LongLook, OnlyOrletsSectionWithPullDownOnAndThePlatformsRootViewIsDecorated) {
    struct Case {
        const char* what;
        const char* section;
        const char* title;
        bool pullDown;
        std::size_t entries;
    };
    // The section decides and the title does not: a bulletin of com.apple.Preferences with any
    // other title, here "Software Update", is decorated too.
    const Case cases[] = {
        {"Orlet's bulletin", "com.apple.Preferences", "Low Battery", true, 2},
        {"another bulletin of the section", "com.apple.Preferences", "Software Update", true, 2},
        {"pull-down off", "com.apple.Preferences", "Low Battery", false, 0},
        {"another section", "com.apple.MobileSMS", "Low Battery", true, 0},
        {"no section", "", "Low Battery", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before the boot of the same case, so that the process starts with this value.
        writePreferences({{"pullDown", c.pullDown}});
        boot();
        auto controller = open(bulletin(c.section, c.title));
        EXPECT_EQ(entries(*controller).size(), c.entries);
        EXPECT_EQ(static_cast<bool>(view("containerView")), c.entries > 0);
    }
}

// The controller is put together by hand here in order to give it a root view of another class.
// The bulletin is one that would otherwise be decorated, which leaves the class as the only reason
// for the empty list.
TEST_F(LongLook, AnotherRootViewClassIsLeftAlone) {
    boot();
    auto controller = objc::make<NCNotificationLongLookViewController>(
        NCNotificationLongLookViewController::className);
    auto other = makeView<NCNotificationLongLookView>();
    controller->present(NCNotificationRequest::requestWithBulletin(bulletin()), other);
    objc::msgSend<void>(Id(controller), "viewWillLayoutSubviews");
    platform::MainQueue::shared().runDue();
    EXPECT_TRUE(other->interfaceActions()->objects().empty());
    controller->close();
}

TEST_F(LongLook, ChoosingTheEntryClosesTheLongLookThenSwitchesLowPowerMode) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        boot();
        // Set before opening, since the title of the entry depends on the mode found then.
        frameworks::BatterySaverControl::setMode(mode);
        auto controller = open();
        auto powerSaving = entry(*controller, 0);
        ASSERT_TRUE(powerSaving);
        EXPECT_EQ(powerSaving->title(),
                  mode == 1 ? "Deactivate battery saving mode" : "Activate battery saving mode");
        auto& actions = frameworks::SpringBoardControl::actions();
        // `actions` is a reference to the live log. Clearing it drops what booting and opening
        // recorded, so the comparison below covers the choice alone.
        actions.clear();
        LongLookControl::choose(powerSaving->title());
        EXPECT_FALSE(controller->isOpen());
        EXPECT_EQ(frameworks::BatterySaverControl::mode(), 1 - mode);
        // The vector is compared in order: the long look has to be closed before the mode changes.
        // 1 - mode is the opposite mode, 1 for 0 and 0 for 1.
        EXPECT_EQ(actions,
                  (std::vector<std::string>{"longLookClosed", "batterySaverModeChanged:" +
                                                                  std::to_string(1 - mode)}));
    }
}

TEST_F(LongLook, TheTogglesRowIsWiderOnlyOnTheSmallPhoneAndTakesItsPositionsFromTheGrid) {
    struct Case {
        const char* what;
        double width, height;
        const char* idiom;
        double rowWidth;
        std::vector<double> xs;
    };
    // With 45-point toggles and 15 points at each side, a width of 300 leaves 300 - 30 - 225 = 45
    // points for four gaps, 11 each once the fraction is dropped, hence steps of 56. A width of
    // 340 leaves 85, so gaps of 21 and steps of 66.
    const std::vector<double> at300 = {15, 71, 127, 183, 239};
    const std::vector<double> at340 = {15, 81, 147, 213, 279};
    // The small phone is recognised by its longer side, so 568 x 320 counts as well as 320 x 568,
    // and the idiom has to be phone: a pad of the same size keeps the normal row.
    const Case cases[] = {
        {"568 phone", 320, 568, "phone", 340, at340},
        {"568 phone reported in landscape", 568, 320, "phone", 340, at340},
        {"667 phone", 375, 667, "phone", 300, at300},
        {"iPad", 768, 1024, "pad", 300, at300},
        {"iPad of the small phone's size", 320, 568, "pad", 300, at300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(c.width, c.height, c.idiom);
        open();
        auto toggles = view("togglesView");
        ASSERT_TRUE(toggles);
        // The row lies directly under the 40-point slider. Its toggles start 5 points down and are
        // 45 high, which fills the 50 points exactly.
        EXPECT_EQ(toggles->frame(), CGRectMake(0, 40, c.rowWidth, 50));
        EXPECT_EQ(toggles->autoresizingMask(), 5u);
        EXPECT_EQ(toggleXs(), c.xs);
        for (const auto& toggle : toggles->subviews()) {
            EXPECT_EQ(toggle->frame().origin.y, 5);
            EXPECT_EQ(toggle->frame().size, CGSizeMake(45, 45));
        }
    }
}

TEST_F(LongLook, TheRowHoldsOneRowOfTheUsersTogglesOrTheDefaultFive) {
    // Longer than any usual row, so that cutting it short is visible. The last identifier belongs
    // to no known switch and is still expected when the row has space for it.
    const std::vector<std::string> seven = {
        "com.a3tweaks.switch.wifi",
        "com.a3tweaks.switch.bluetooth",
        "com.a3tweaks.switch.airplane-mode",
        "com.a3tweaks.switch.do-not-disturb",
        "com.a3tweaks.switch.rotation-lock",
        "com.a3tweaks.switch.flashlight",
        "com.example.unknown",
    };
    const std::vector<std::string> defaults = {
        "com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
        "com.a3tweaks.switch.bluetooth",     "com.a3tweaks.switch.do-not-disturb",
        "com.a3tweaks.switch.rotation-lock",
    };
    struct Case {
        const char* what;
        std::optional<foundation::Value> list;
        std::optional<std::int64_t> perRow;
        std::vector<std::string> shown;
        // The row length used for the positions, given separately because it can differ from the
        // number of toggles shown.
        std::int32_t placedAsARowOf = 5;
    };
    const auto firstOf = [&](std::size_t n) {
        return std::vector<std::string>(seven.begin(), seven.begin() + static_cast<long>(n));
    };
    // 4294967299 is 2^32 + 3. The limit on the count uses the full number, so all seven are shown,
    // while the positions use its low 32 bits, a row of 3. Zero and negative lengths fall back to
    // five, and an empty list is treated like a missing one.
    const Case cases[] = {
        {"seven in a row of five", foundation::Array(seven.begin(), seven.end()), 5, firstOf(5)},
        {"seven in a row of three", foundation::Array(seven.begin(), seven.end()), 3, firstOf(3),
         3},
        {"a row past 32 bits", foundation::Array(seven.begin(), seven.end()), 4294967299, seven, 3},
        {"an empty list", foundation::Array{}, std::nullopt, defaults},
        {"no list", std::nullopt, std::nullopt, defaults},
        {"a row of none", foundation::Array(seven.begin(), seven.end()), 0, firstOf(5)},
        {"a row of minus two", foundation::Array(seven.begin(), seven.end()), -2, firstOf(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Dictionary preferences;
        // Left out altogether when the case has no value, since a missing key is one of the cases.
        if (c.list) preferences["EnabledIdentifiers"] = *c.list;
        if (c.perRow) preferences["switchesPerPageNC"] = static_cast<long long>(*c.perRow);
        writePreferences(preferences);
        boot();
        open();
        std::vector<std::string> shown;
        std::int32_t n = 1;
        for (const auto& toggle : view("togglesView")->subviews()) {
            shown.push_back(toggle->accessibilityIdentifier());
            // Numbers start at 1, not 0. The expected value comes from the shared grid function,
            // so this checks which row length was passed to it; the positions themselves are
            // checked as plain numbers in the test of the row's width.
            EXPECT_EQ(toggle->frame().origin.x,
                      calculateXPositionForAppNumber(n++, 300, c.placedAsARowOf));
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(LongLook, TogglesComeInALaterTurnOfTheMainQueue) {
    boot();
    // Does not use the fixture's `open`, which would run the queue at once and hide the moment
    // between the two steps.
    auto controller = LongLookControl::open(bulletin());
    // Performs the layout pass directly, without giving the main queue a turn.
    controller->view()->layoutIfNeeded();
    auto toggles = view("togglesView");
    ASSERT_TRUE(toggles) << "the row is there after the first pass";
    EXPECT_TRUE(toggles->subviews().empty());
    platform::MainQueue::shared().runDue();
    EXPECT_EQ(toggles->subviews().size(), 5u);
}

TEST_F(LongLook, TheSliderStartsAtTheBrightnessBelowItsMaximumWithItsIconsOutside) {
    // The second value lies above the slider's maximum, so it must be held to 0.9999 instead of
    // being shown as 1.
    for (double brightness : {0.25, 1.0}) {
        SCOPED_TRACE(brightness);
        boot();
        // Set before opening because the slider takes its starting value when it is made.
        DisplayControl::setBrightness(brightness);
        open();
        auto slider = view<UISlider>("brightnessSlider");
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->maximumValue(), 0.9999f);
        EXPECT_EQ(slider->minimumValue(), 0.0f);
        // The slider's values are floats, so the expected ones are float literals; 0.9999 as a
        // double would not compare equal.
        EXPECT_EQ(slider->value(), brightness < 1 ? 0.25f : 0.9999f);
        EXPECT_EQ(slider->frame(), CGRectMake(0, 0, 250, 40));
        EXPECT_EQ(slider->autoresizingMask(), 5u);
        EXPECT_EQ(slider->thumbTintColor()->components(), UIColor::whiteColor()->components());
        EXPECT_EQ(slider->maximumTrackTintColor()->components(),
                  UIColor::whiteColor()->components());
        EXPECT_EQ(slider->minimumTrackTintColor()->components(),
                  UIColor::blackColor()->components());
        // Made 0 x 0 (a title entry has no content view to take the size from), the container
        // is then sized by the action list to its row, right of the row's inset; the slider,
        // whose margins share the growth, stays at the container's left edge.
        auto container = view("containerView");
        CGSize row = container->superview()->bounds().size;
        EXPECT_EQ(container->frame(), CGRectMake(45, 0, row.width - 45, row.height));
        // The frames are in the slider's coordinates. The slider is 250 wide, so the icons span
        // -40 to -20 and 270 to 290, each 20 points away from an end, and 10 points above and
        // below centre them in its height of 40. With the container 45 points in, the left icon
        // begins 5 points inside the row.
        const std::pair<const char*, CGRect> icons[] = {
            {"lowBright", CGRectMake(-40, 10, 20, 20)},
            {"highBright", CGRectMake(270, 10, 20, 20)},
        };
        for (const auto& [identifier, frame] : icons) {
            auto icon = view<UIImageView>(identifier);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->superview(), slider);
            EXPECT_EQ(icon->frame(), frame);
            ASSERT_TRUE(icon->image());
            EXPECT_EQ(icon->image()->renderingMode(), UIImageRenderingModeAlwaysTemplate);
            EXPECT_EQ(icon->ownTintColor()->components(), UIColor::blackColor()->components());
        }
    }
}

TEST_F(LongLook, MissingIconFilesLeaveTheIconsEmpty) {
    // Removed before the boot, after SetUp has installed them. The views must still be made, so
    // that the rest of the row is laid out as usual.
    std::filesystem::remove(root / "Library/Application Support/Orlet/lowBright.png");
    std::filesystem::remove(root / "Library/Application Support/Orlet/highBright.png");
    boot();
    open();
    for (const char* identifier : {"lowBright", "highBright"}) {
        auto icon = view<UIImageView>(identifier);
        ASSERT_TRUE(icon) << identifier;
        EXPECT_FALSE(icon->image()) << identifier;
    }
}

TEST_F(LongLook, ADragSharesOneTransactionUntilTheFingerLifts) {
    boot();
    open();
    auto slider = view<UISlider>("brightnessSlider");
    ASSERT_TRUE(slider);
    // The last argument says whether the finger lifts. Two values without lifting create one
    // transaction and leave it open, and the brightness already follows the latest value.
    UIKitControl::slide(slider, {0.3f, 0.4f}, false);
    EXPECT_EQ(DisplayControl::transactions().created, 1);
    EXPECT_EQ(DisplayControl::transactions().open(), 1);
    // The slider's 0.4 is a float and differs slightly from the double, so the comparison allows a
    // small difference.
    EXPECT_NEAR(DisplayControl::brightness(), 0.4, 1e-6);
    // Continues the same drag: no new transaction is created, and lifting the finger closes the
    // one in use.
    UIKitControl::slide(slider, {0.5f}, true);
    EXPECT_EQ(DisplayControl::transactions().created, 1);
    EXPECT_EQ(DisplayControl::transactions().open(), 0);
    // A drag after the lift has nothing left to share, so the count of created transactions goes
    // to 2.
    UIKitControl::slide(slider, {0.6f}, true);
    EXPECT_EQ(DisplayControl::transactions().created, 2);
    EXPECT_EQ(DisplayControl::transactions().open(), 0);
    EXPECT_NEAR(DisplayControl::brightness(), 0.6, 1e-6);
}

TEST_F(LongLook, TheSliderEndsTheTransactionTheBrightnessCommandLeftOpen) {
    boot();
    open();
    // The command carries its brightness as text inside the info dictionary, which is the only
    // argument the call below fills in.
    foundation::Dictionary info = {{"brightness", "0.200000"}};
    changeBrightness(nullptr, nullptr, nullptr, nullptr, foundation::box(foundation::Value(info)));
    // Unlike a finished drag, the command leaves its transaction open.
    EXPECT_EQ(DisplayControl::transactions().open(), 1);
    UIKitControl::slide(view<UISlider>("brightnessSlider"), {0.7f}, true);
    // The slide found the open handle and used it instead of creating a second one, so lifting the
    // finger leaves nothing open. With separate handles the command's would remain.
    EXPECT_EQ(DisplayControl::transactions().created, 1) << "one handle for both";
    EXPECT_EQ(DisplayControl::transactions().open(), 0);
}

} // namespace
