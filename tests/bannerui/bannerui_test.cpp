// OrletBannerUI in this process: its start-up in the Messages notification extension and
// elsewhere, and the panel its controller shows when the platform hosts it under a banner.

#include "bannerui/tweak.h"
#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/service_messages.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/platform.h"
#include "platform/uikit/RemoteViewService.h"
#include "platform/uikit/UIKit.h"
#include "testing/case_names.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using foundation::Value;

namespace {

constexpr const char* kExtension = "com.apple.mobilesms.notification";
constexpr const char* kController = "OrletBannerViewController";

// Runs the plug-in against a device folder of its own and records what it posts and sends. A test
// boots first, then writes whatever files or preferences it needs, then presents the panel and
// looks its views up by accessibility identifier.
class BannerUI : public ::testing::Test {
protected:
    // The controller outlives a test unless it is dismissed here. This happens while the fixture
    // still exists, because the routers hold `this` and may yet record a message; the queue is
    // cleared last so that no leftover work runs in the next test.
    void TearDown() override {
        RemoteViewService::dismiss();
        platform::MainQueue::shared().clear();
    }

    // A fresh process, before the plug-in's start-up routine runs in it.
    void setUpProcess(const std::string& bundle = kExtension) {
        platform::setUp(platform::Profile{}, root.string(), bundle);
        // Both routers are in place before the start-up routine runs, so anything it posts or
        // sends is recorded too.
        platform::NotificationHub::shared().router = [this](const platform::Posting& posting) {
            postings.push_back(posting);
        };
        platform::ServiceMessages::shared().router = [this](const platform::ServiceMessage& sent) {
            messages.push_back(sent);
        };
    }
    void boot(const std::string& bundle = kExtension) {
        setUpProcess(bundle);
        OrletBannerUIStartup();
    }

    void writePlist(const std::string& file, const foundation::Dictionary& entries) {
        root.writePlist("/var/mobile/Library/Preferences/" + file, Value(entries));
    }
    void writePreferences(const foundation::Dictionary& entries) { root.writePreferences(entries); }

    // The host's pull-down: the controller made, sized and laid out at `width`.
    double present(double width = 320) {
        // No height comes back when the process lacks the class. The expectation then marks the
        // test failed, and the 0 lets it run on to its own comparison instead of throwing on an
        // empty optional.
        auto height = RemoteViewService::present(kController, {width, {0, 64}, 0});
        EXPECT_TRUE(height);
        return height.value_or(0);
    }

    // Null once the panel has been dismissed, so a test that examines the views afterwards must
    // take this pointer before the dismissal.
    std::shared_ptr<UIView> rootView() const {
        auto controller = RemoteViewService::controller().as<UIViewController>();
        return controller ? controller->view() : nullptr;
    }
    std::shared_ptr<UIView> panelView(const std::string& identifier) const {
        auto root = rootView();
        return root ? root->viewWithAccessibilityIdentifier(identifier) : nullptr;
    }
    // In the order the root view holds them. The root is used unchecked here and in `toggleXs`, so
    // the panel must be showing.
    std::vector<std::string> subviewIdentifiers() const {
        std::vector<std::string> identifiers;
        for (const auto& view : rootView()->subviews())
            identifiers.push_back(view->accessibilityIdentifier());
        return identifiers;
    }
    // Toggles are told from the panel's own views by their identifiers: only theirs begin with
    // "com.", while the others are plain words such as "lowBright". `rfind` with position 0 tests
    // just the start of the string.
    std::vector<double> toggleXs() const {
        std::vector<double> xs;
        for (const auto& view : rootView()->subviews())
            if (view->accessibilityIdentifier().rfind("com.", 0) == 0)
                xs.push_back(view->frame().origin.x);
        return xs;
    }

    DeviceFolder root{"bannerui"};
    std::vector<platform::Posting> postings;
    std::vector<platform::ServiceMessage> messages;
};

// A null view ends this helper only, not the test that called it, so the remaining frames are
// still checked; `what` tells the failures apart.
void expectFrame(const std::shared_ptr<UIView>& view, CGRect expected, const std::string& what) {
    ASSERT_TRUE(view) << what;
    CGRect frame = view->frame();
    EXPECT_DOUBLE_EQ(frame.origin.x, expected.origin.x) << what;
    EXPECT_DOUBLE_EQ(frame.origin.y, expected.origin.y) << what;
    EXPECT_DOUBLE_EQ(frame.size.width, expected.size.width) << what;
    EXPECT_DOUBLE_EQ(frame.size.height, expected.size.height) << what;
}

// The toggles shown when the preferences name none, in the order they appear from left to right.
// Tests also index into this list, so both order and length matter.
const std::vector<std::string> kDefaultIdentifiers = {
    "com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
    "com.a3tweaks.switch.bluetooth",     "com.a3tweaks.switch.do-not-disturb",
    "com.a3tweaks.switch.rotation-lock",
};

TEST_F(BannerUI, EveryOtherProcessGetsNothing) {
    // "com.apple.MobileSMS.notification" differs from the extension's identifier in case alone and
    // "com.apple.mobilesms" is only its beginning, so the match has to be exact and whole.
    for (const char* bundle : {"com.apple.springboard", "com.apple.MobileSMS",
                               "com.apple.MobileSMS.notification", "", "com.apple.mobilesms"}) {
        boot(bundle);
        EXPECT_FALSE(objc::objc_getClass(kController)) << bundle;
        EXPECT_TRUE(objc::Runtime::shared().changes().empty()) << bundle;
        EXPECT_FALSE(RemoteViewService::present(kController, {320, {0, 0}, 0})) << bundle;
    }
}

TEST_F(BannerUI, TheExtensionGetsAControllerClassOfItsOwn) {
    boot();
    objc::Class controller = objc::objc_getClass(kController);
    ASSERT_TRUE(controller);
    EXPECT_STREQ(objc::class_getName(objc::class_getSuperclass(controller)),
                 "CKInlineReplyViewController");
    EXPECT_EQ(objc::Runtime::shared().classesCreatedAtRunTime(),
              std::vector<std::string>{kController});
    // The base class is left as it was: its own controller still shows an empty 44-point view.
    EXPECT_EQ(RemoteViewService::present("CKInlineReplyViewController", {320, {0, 64}, 0}), 44.0);
    EXPECT_TRUE(rootView()->subviews().empty());
    // The superclass is asked as well because a class also responds to what it inherits. Only a no
    // from the base together with a yes from the new class shows that the action was added to the
    // new class.
    for (const char* action : {"exit", "changeBrightness", "powerSavingMde"}) {
        objc::SEL selector = objc::sel_registerName(action);
        EXPECT_FALSE(
            objc::class_respondsToSelector(objc::class_getSuperclass(controller), selector))
            << action;
        EXPECT_TRUE(objc::class_respondsToSelector(controller, selector)) << action;
    }
}

// What the base class heard while the host showed the panel and took it away, each with what the
// panel held at that moment.
std::vector<std::string>& baseHeard() {
    // The replacement methods below are plain functions that can capture nothing, so they share
    // this list. It lasts as long as the test program, and a test that reads it has to empty it
    // first.
    static std::vector<std::string> heard;
    return heard;
}

Id baseInit(Id self, SEL) {
    baseHeard().push_back("init");
    return self;
}
// The number of subviews dates the call: 0 means the base class ran before the panel added
// anything.
void baseViewDidLoad(Id self, SEL) {
    auto root = objc::msgSend<Id>(self, "view").as<UIView>();
    baseHeard().push_back("viewDidLoad with " + std::to_string(root->subviews().size()) + " views");
}
void baseViewDidLayoutSubviews(Id, SEL) {
    // -1 stands for no button at all and 0 for one that is made but not yet laid out, which tells
    // whether the base class ran before or after the panel's own layout.
    double width = powerSavingButton ? powerSavingButton.frame().size.width : -1;
    baseHeard().push_back("viewDidLayoutSubviews with the power button " +
                          std::to_string(static_cast<int>(width)) + " wide");
}
void baseViewWillDisappear(Id, SEL, objc::BOOL animated) {
    // The slider still having a superview shows that the base class heard this before the panel
    // took its controls out.
    bool shown = brightnessSlider && brightnessSlider.superview();
    baseHeard().push_back(std::string("viewWillDisappear: ") + (animated ? "YES" : "NO") +
                          (shown ? " with the slider shown" : " without the slider"));
}
objc::IMP basePreferredContentHeightBefore;
// Notes the call and passes it on to the saved implementation, so the base class's answer stays
// what it was. The test expects no such entry, which shows the panel's height never goes through
// the base class.
CGFloat basePreferredContentHeight(Id self, SEL _cmd) {
    baseHeard().push_back("preferredContentHeight");
    return basePreferredContentHeightBefore.call<CGFloat>(self, _cmd);
}

// Each replaced message the host sends runs the base class's own first, before the panel's work;
// the height is the panel's alone.
TEST_F(BannerUI, EveryReplacedMessageRunsTheBaseClassFirst) {
    // Not `boot`, because the base class must have its recording methods before the start-up
    // routine builds a subclass on it.
    setUpProcess();
    objc::Class base = objc::objc_getClass("CKInlineReplyViewController");
    objc::class_addMethod(base, objc::sel_registerName("init"), &baseInit, "@@:");
    objc::class_addMethod(base, objc::sel_registerName("viewDidLoad"), &baseViewDidLoad, "v@:");
    objc::class_addMethod(base, objc::sel_registerName("viewDidLayoutSubviews"),
                          &baseViewDidLayoutSubviews, "v@:");
    objc::class_addMethod(base, objc::sel_registerName("viewWillDisappear:"),
                          &baseViewWillDisappear, "v@:c");
    // `class_addMethod` leaves a method the class already has alone. The base class already
    // answers this one, so it is hooked and the old implementation kept for forwarding.
    objc::MSHookMessageEx(base, objc::sel_registerName("preferredContentHeight"),
                          &basePreferredContentHeight, &basePreferredContentHeightBefore);
    OrletBannerUIStartup();
    // Emptied after start-up, so the list below holds only what one presentation and one dismissal
    // cause.
    baseHeard().clear();

    EXPECT_EQ(present(), 170.0);
    RemoteViewService::dismiss();
    EXPECT_EQ(baseHeard(), (std::vector<std::string>{
                               "init",
                               "viewDidLoad with 0 views",
                               "viewDidLayoutSubviews with the power button 0 wide",
                               "viewWillDisappear: YES with the slider shown",
                           }));
}

// One control by its identifier, the events it must listen for and the selector it must send.
struct ActionCase {
    const char* control;
    unsigned long events;
    const char* action;
};

// Each control sends its action to the controller that made it, for the event a finger makes.
TEST_F(BannerUI, TheControlsSendTheirActionsToTheirController) {
    boot();
    present();
    const ActionCase cases[] = {
        {"closeButton", UIControlEventTouchUpInside, "exit"},
        {"powerSavingButton", UIControlEventTouchUpInside, "powerSavingMde"},
        {"brightnessSlider", UIControlEventValueChanged, "changeBrightness"},
    };
    for (const ActionCase& c : cases) {
        // Null both when the view is missing and when it is not a control, so the assertion below
        // covers the two cases.
        auto control = std::dynamic_pointer_cast<UIControl>(panelView(c.control));
        ASSERT_TRUE(control) << c.control;
        // An assertion and not an expectation, since the next line reads the first entry. It also
        // rules out a second action bound to the same control.
        ASSERT_EQ(control->targetActions().size(), 1u) << c.control;
        const UIControl::TargetAction& bound = control->targetActions()[0];
        // The control holds its target weakly, so the target has to be locked before it can be
        // compared with the controller on show.
        EXPECT_TRUE(bound.target.lock() == RemoteViewService::controller()) << c.control;
        EXPECT_STREQ(objc::sel_getName(bound.action), c.action) << c.control;
        EXPECT_EQ(bound.events, c.events) << c.control;
    }
}

// The base class answers its own height; a plug-in that changes the base changes nothing here.
TEST_F(BannerUI, ThePanelIsAlways170High) {
    boot();
    objc::Class base = objc::objc_getClass("CKInlineReplyViewController");
    // Made by hand, without the host, so the height is asked of the controller before any view is
    // loaded or laid out.
    Id controller =
        objc::msgSend<Id>(objc::msgSend<Id>(Id(objc::objc_getClass(kController)), "alloc"), "init");
    // The same object gives 44 when asked through the base class and 170 when asked directly, so
    // the 170 comes from the subclass's own method and the base class's answer is still there
    // beneath it.
    EXPECT_EQ(objc::msgSendSuper<double>(controller, base,
                                         objc::sel_registerName("preferredContentHeight")),
              44.0);
    EXPECT_EQ(objc::msgSend<double>(controller, "preferredContentHeight"), 170.0);
    EXPECT_EQ(present(), 170.0);
    EXPECT_DOUBLE_EQ(rootView()->bounds().size.height, 170);
}

// A panel width and the left edge each of the five default toggles must have at that width.
struct WidthCase {
    double width;
    std::vector<double> toggles;
};

class PanelWidths : public BannerUI, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(PanelWidths, TheControlsFollowTheWidth) {
    const WidthCase& given = GetParam();
    const double W = given.width;
    boot();
    present(W);
    // Controls keep fixed margins and take up the rest. At 320 the slider spans 30 to 290, the
    // power button spans 20 to 300 and the high icon starts at 295, which leaves it 5 points from
    // the edge, as the low icon is on its side.
    expectFrame(panelView("brightnessSlider"), CGRectMake(30, 50, W - 60, 50), "slider");
    expectFrame(panelView("powerSavingButton"), CGRectMake(20, 10, W - 40, 30), "power button");
    expectFrame(panelView("lowBright"), CGRectMake(5, 65, 20, 20), "low icon");
    expectFrame(panelView("highBright"), CGRectMake(W - 25, 65, 20, 20), "high icon");
    expectFrame(panelView("lineView"), CGRectMake(0, 50, W, 0.5), "upper line");
    expectFrame(panelView("lineView2"), CGRectMake(0, 100, W, 0.5), "lower line");
    EXPECT_EQ(toggleXs(), given.toggles);
    for (const std::string& identifier : kDefaultIdentifiers) {
        auto toggle = panelView(identifier);
        ASSERT_TRUE(toggle) << identifier;
        EXPECT_DOUBLE_EQ(toggle->frame().origin.y, 112.5);
        // 5 is flexible left margin (1) plus flexible right margin (4): a toggle keeps its size
        // when the panel's width changes and the margins take up the difference.
        EXPECT_EQ(toggle->autoresizingMask(), 5u);
    }
    // The whole list in order, so an extra, missing or reordered view fails even where the frames
    // above are right.
    EXPECT_EQ(subviewIdentifiers(),
              (std::vector<std::string>{
                  "lowBright", "highBright", "brightnessSlider", "closeButton", "lineView2",
                  "lineView", "powerSavingButton", kDefaultIdentifiers[0], kDefaultIdentifiers[1],
                  kDefaultIdentifiers[2], kDefaultIdentifiers[3], kDefaultIdentifiers[4]}));
}

// The positions fit a first toggle at 15 and a step of (width - 75) / 4 with the fraction dropped.
// At 320 that is 61.25, so 61, and the last toggle stands at 15 + 4 * 61 = 259; at 375 it is 75,
// and at 375.9 it is 75.225, which is cut to 75 again.
INSTANTIATE_TEST_SUITE_P(Widths, PanelWidths,
                         ::testing::Values(WidthCase{320, {15, 76, 137, 198, 259}},
                                           WidthCase{375, {15, 90, 165, 240, 315}},
                                           WidthCase{375.9, {15, 90, 165, 240, 315}}),
                         [](const auto& info) { return caseName("width ", info.param.width); });

// Preferences to write, and the toggles with their left edges that must come of them; `what` names
// the case.
struct ToggleCase {
    const char* what;
    foundation::Dictionary preferences;
    std::vector<std::string> identifiers;
    std::vector<double> xs;
};

class PanelToggles : public BannerUI, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(PanelToggles, OneRowFromTheList) {
    const ToggleCase& given = GetParam();
    boot();
    // Written after start-up and before the panel is shown, so the list must be read when the
    // panel is made and not once at start-up.
    writePreferences(given.preferences);
    present(320);
    std::vector<std::string> shown;
    // The same filter and order as in `toggleXs`, so entry i of both lists is the same toggle.
    for (const auto& view : rootView()->subviews())
        if (view->accessibilityIdentifier().rfind("com.", 0) == 0)
            shown.push_back(view->accessibilityIdentifier());
    EXPECT_EQ(shown, given.identifiers) << given.what;
    EXPECT_EQ(toggleXs(), given.xs) << given.what;
}

foundation::Array texts(std::initializer_list<const char*> items) {
    return foundation::Array(items.begin(), items.end());
}

// The count sets the slots, not the length of the list: three toggles with five a row stand at 15,
// 76 and 137, as the first three of five do. Toggles beyond the count are dropped, not wrapped to
// a second row. With two a row the second goes to 15 + 245 = 260, and a single one stays at 15.
INSTANTIATE_TEST_SUITE_P(
    Lists, PanelToggles,
    ::testing::Values(
        ToggleCase{"seven, five a row",
                   {{"EnabledIdentifiers", texts({"com.s.1", "com.s.2", "com.s.3", "com.s.4",
                                                  "com.s.5", "com.s.6", "com.s.7"})},
                    {"switchesPerPageNC", 5}},
                   {"com.s.1", "com.s.2", "com.s.3", "com.s.4", "com.s.5"},
                   {15, 76, 137, 198, 259}},
        ToggleCase{"three of five slots",
                   {{"EnabledIdentifiers", texts({"com.s.1", "com.s.2", "com.s.3"})},
                    {"switchesPerPageNC", 5}},
                   {"com.s.1", "com.s.2", "com.s.3"},
                   {15, 76, 137}},
        ToggleCase{"an empty list",
                   {{"EnabledIdentifiers", foundation::Array{}}},
                   kDefaultIdentifiers,
                   {15, 76, 137, 198, 259}},
        ToggleCase{"one a row", {{"switchesPerPageNC", 1}}, {kDefaultIdentifiers[0]}, {15}},
        ToggleCase{"two a row",
                   {{"switchesPerPageNC", 2}},
                   {kDefaultIdentifiers[0], kDefaultIdentifiers[1]},
                   {15, 260}},
        // A count of 0 or less is laid out as the alert window lays it out: the default five.
        ToggleCase{
            "none a row", {{"switchesPerPageNC", 0}}, kDefaultIdentifiers, {15, 76, 137, 198, 259}},
        ToggleCase{"fewer than none",
                   {{"switchesPerPageNC", -3}},
                   kDefaultIdentifiers,
                   {15, 76, 137, 198, 259}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(BannerUI, ThePowerButtonPostsAndFlipsItsTitle) {
    boot();
    // Set before the panel is shown, because the button's first title follows the mode: mode 1
    // gives "Deactivate".
    frameworks::BatterySaverControl::setMode(1);
    present();
    auto button = std::dynamic_pointer_cast<UIButton>(panelView("powerSavingButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "Deactivate battery saving mode");
    for (const char* next : {"Activate battery saving mode", "Deactivate battery saving mode"}) {
        // Emptied on each round, so the count of one belongs to this tap alone.
        postings.clear();
        UIKitControl::tap(button);
        ASSERT_EQ(postings.size(), 1u);
        EXPECT_EQ(postings[0].center, "darwin");
        EXPECT_EQ(postings[0].name, "com.brennix.OrletPrefs.PSM");
        EXPECT_EQ(button->currentTitle(), next);
    }
    EXPECT_EQ(frameworks::BatterySaverControl::mode(), 1) << "SpringBoard switches it, not this";

    // A title that is neither closes the panel.
    button->setTitle("Something else", UIControlStateNormal);
    // Neither title matches now, and the tap ends the presentation instead of switching the title.
    UIKitControl::tap(button);
    EXPECT_FALSE(RemoteViewService::controller());
}

TEST_F(BannerUI, TheSliderStartsAtTheScreensBrightnessAndPostsItsValue) {
    boot();
    // Full brightness lies above the slider's maximum, so the slider must start at 0.99 and not at
    // 1.
    UIScreen::mainScreen()->setBrightness(1.0);
    present();
    auto slider = std::dynamic_pointer_cast<UISlider>(panelView("brightnessSlider"));
    ASSERT_TRUE(slider);
    // The slider's value is a float, so it is compared with `0.99f`; the double 0.99 is a
    // different number and would never be equal.
    EXPECT_EQ(slider->value(), 0.99f);
    EXPECT_EQ(slider->maximumValue(), 0.99f);
    UIKitControl::slide(slider, {0.5f}, false);
    ASSERT_EQ(postings.size(), 1u);
    EXPECT_EQ(postings[0].center, "distributed");
    EXPECT_EQ(postings[0].name, "com.brennix.OrletPrefs.Brightness");
    // The value travels as text with six decimals. A missing key would read as an empty string and
    // fail here.
    EXPECT_EQ(postings[0].userInfo.objectForKey("brightness").textOr(""), "0.500000");
    EXPECT_DOUBLE_EQ(UIScreen::mainScreen()->brightness(), 1.0) << "SpringBoard sets it";
}

TEST_F(BannerUI, TheBrightnessFormat) {
    EXPECT_EQ(NSStringFromCGFloat(0.5), "0.500000");
    // The float widened to a double is slightly more than 0.99; six decimals round that away.
    EXPECT_EQ(NSStringFromCGFloat(static_cast<double>(0.99f)), "0.990000");
    EXPECT_EQ(NSStringFromCGFloat(0), "0.000000");
    // 1e300 has 301 digits before the point, then the point and six decimals: 308 characters, so a
    // long number must not be cut short.
    EXPECT_EQ(NSStringFromCGFloat(1e300).size(), 308u);
}

TEST_F(BannerUI, AWidthChangeMovesSixViewsAndTheTogglesFollowTheirMargins) {
    boot();
    present(320);
    // Changes the placement of the panel on show without presenting it again, so the views made
    // for 320 are the ones moved.
    RemoteViewService::place({375, {0, 64}, 0});
    expectFrame(panelView("brightnessSlider"), CGRectMake(30, 50, 315, 50), "slider");
    expectFrame(panelView("powerSavingButton"), CGRectMake(20, 10, 335, 30), "power button");
    expectFrame(panelView("highBright"), CGRectMake(350, 65, 20, 20), "high icon");
    expectFrame(panelView("lineView"), CGRectMake(0, 50, 375, 0.5), "upper line");
    expectFrame(panelView("lineView2"), CGRectMake(0, 100, 375, 0.5), "lower line");
    // Each toggle shares the 55 new points between its margins; no layout pass places it anew
    // (the grid at 375 would put the first at 15).
    std::vector<double> xs = toggleXs();
    std::vector<double> load = {15, 76, 137, 198, 259};
    ASSERT_EQ(xs.size(), load.size());
    // The margins of a 45-point toggle add up to 320 - 45 = 275, and each takes its share of the
    // 55 new points. The first moves from 15 to 15 + 55 * 15 / 275 = 18, the last from 259 to
    // 310.8. Such fractions are why the comparison allows a tiny error.
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], load[i] + 55 * load[i] / (320 - 45), 1e-9) << i;
}

TEST_F(BannerUI, GoingAwayRemovesFiveControlsAndKeepsTheRest) {
    boot();
    present();
    // Held here because the controller is gone after the dismissal and `rootView` would return
    // null.
    std::shared_ptr<UIView> panel = rootView();
    RemoteViewService::dismiss();
    std::vector<std::string> left;
    for (const auto& view : panel->subviews())
        left.push_back(view->accessibilityIdentifier());
    // What is left is the two icons and then the toggles; the slider, both lines and both buttons
    // are taken out.
    std::vector<std::string> expected = {"lowBright", "highBright"};
    expected.insert(expected.end(), kDefaultIdentifiers.begin(), kDefaultIdentifiers.end());
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(brightnessSlider && closeButton && powerSavingButton) << "kept by the file";
    EXPECT_TRUE(messages.empty()) << "the host pushed it away: nothing to tell";
}

TEST_F(BannerUI, TheHostAsksAndTheCloseButtonTellsItTheViewWent) {
    boot();
    foundation::Dictionary request = RemoteViewService::placementBody({320, {0, 64}, 0});
    request.emplace("controller", Value(kController));
    // Takes the host's path, a message delivered to the process, where other tests call `present`
    // directly. The queue has to run before the answer is looked for.
    platform::ServiceMessages::shared().deliver(
        {kExtension, "com.apple.springboard", "RemoteView.present", Value(request)});
    platform::MainQueue::shared().runDue();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].to, "com.apple.springboard");
    EXPECT_EQ(messages[0].name, "RemoteView.presented");
    EXPECT_EQ(messages[0].body.objectForKey("height").doubleValue(), 170);

    auto close = std::dynamic_pointer_cast<UIButton>(panelView("closeButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->currentTitle(), "Close");
    std::shared_ptr<UIView> panel = rootView();
    // The tap does the whole of the leaving: the controller goes, the slider is taken out and the
    // host is told, with no run of the queue in between. A dismissal by the host sends no such
    // message.
    UIKitControl::tap(close);
    EXPECT_FALSE(RemoteViewService::controller());
    EXPECT_FALSE(panel->viewWithAccessibilityIdentifier("brightnessSlider"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].to, "com.apple.springboard");
    EXPECT_EQ(messages[1].name, "RemoteView.dismissed");
}

TEST_F(BannerUI, AClassTheProcessLacksShowsNothing) {
    boot();
    foundation::Dictionary request = RemoteViewService::placementBody({320, {0, 64}, 0});
    request.emplace("controller", Value("NoSuchController"));
    platform::ServiceMessages::shared().deliver(
        {kExtension, "com.apple.springboard", "RemoteView.present", Value(request)});
    platform::MainQueue::shared().runDue();
    // The host still gets an answer; the absence of a height in it says that nothing was shown.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].body.objectForKey("height").isNone());
    EXPECT_FALSE(RemoteViewService::controller());
    EXPECT_TRUE(UIKitControl::visibleWindows().empty());
}

TEST_F(BannerUI, EachPullDownMakesANewController) {
    boot();
    present();
    Id first = RemoteViewService::controller();
    auto firstSlider = brightnessSlider;
    // Presented again without a dismissal in between, so the second controller must take the place
    // of the first.
    present(375);
    EXPECT_FALSE(RemoteViewService::controller() == first);
    EXPECT_EQ(RemoteViewService::instances(), 2);
    EXPECT_FALSE(brightnessSlider == firstSlider) << "the file's references follow the newest";
    // The new slider must sit in the root view now on show, and its 315 points are the new width,
    // 375 - 60, not the old one.
    EXPECT_TRUE(brightnessSlider.superview() == Id(rootView()));
    EXPECT_DOUBLE_EQ(brightnessSlider.frame().size.width, 315);
}

// The ColorBanners library in the device, and its preference file.
enum class File { Missing, Enabled, Disabled, WithoutKey };

// Whether the library is installed, the state of its preference file, and whether the panel must
// then look white.
struct LookCase {
    bool library;
    File file;
    bool white;
};

class PanelLooks : public BannerUI, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PanelLooks, ColorBannersGivesTheWhiteLook) {
    const LookCase& given = GetParam();
    boot();
    if (given.library) {
        // The library and its file appear only after start-up, so the look must be settled when
        // the panel is shown.
        std::filesystem::path folder = root / "Library/MobileSubstrate/DynamicLibraries";
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(ORLET_COLORBANNERS, folder / "ColorBanners.dylib");
    }
    // `Missing` matches none of these branches, so no file is written.
    if (given.file == File::Enabled)
        writePlist("com.fennick.colorbanners.plist", {{"BannersEnabled", true}});
    if (given.file == File::Disabled)
        writePlist("com.fennick.colorbanners.plist", {{"BannersEnabled", false}});
    if (given.file == File::WithoutKey)
        writePlist("com.fennick.colorbanners.plist", {{"Other", true}});
    present();
    const RGBA white{1, 1, 1, 1}, grey{0.5, 0.5, 0.5, 1};
    const RGBA separator{196 / 255.0, 196 / 255.0, 201 / 255.0, 0.5};
    for (const char* tinted : {"lowBright", "highBright", "brightnessSlider"})
        EXPECT_EQ(panelView(tinted)->tintColor()->components(), given.white ? white : grey)
            << tinted;
    for (const char* line : {"lineView", "lineView2"})
        EXPECT_EQ(panelView(line)->backgroundColor()->components(), given.white ? white : separator)
            << line;
    // The power button has a white look of its own, a light grey at half strength; in the plain
    // look it shares the colour of the lines.
    const RGBA whiteButton{230 / 255.0, 230 / 255.0, 230 / 255.0, 0.5};
    EXPECT_EQ(panelView("powerSavingButton")->backgroundColor()->components(),
              given.white ? whiteButton : separator);
}

// White needs the library, and then either no preference file or one that sets the key to true. A
// file that lacks the key counts as off although a missing file counts as on, and an enabled file
// does nothing without the library.
INSTANTIATE_TEST_SUITE_P(
    ColorBanners, PanelLooks,
    ::testing::Values(LookCase{true, File::Missing, true}, LookCase{true, File::Enabled, true},
                      LookCase{true, File::Disabled, false},
                      LookCase{true, File::WithoutKey, false},
                      LookCase{false, File::Missing, false}, LookCase{false, File::Enabled, false}),
    [](const auto& info) {
        // Spells out both inputs, because the test framework needs a different name for each case
        // of a suite.
        File file = info.param.file;
        return caseName(info.param.library ? "library " : "no library ", "file ",
                        file == File::Missing    ? "missing"
                        : file == File::Enabled  ? "enabled"
                        : file == File::Disabled ? "disabled"
                                                 : "without key");
    });

} // namespace
