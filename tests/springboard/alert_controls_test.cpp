// The alert window's controls: the Low Power Mode button, the brightness slider and its
// transaction, and the grabber strip's drag and tap.

#include "alert_fixture.h"
#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// The cases boot a device, show an alert, send gestures through UIKitControl and read back views,
// screen brightness and service state. Time moves only by advance(), so an animation's result can
// be read only after enough virtual time has been run. The drag cases share one table form,
// Details, and two resting states, collapsed and expanded, against which every outcome is
// measured. A gesture with `hold` leaves the finger down, which is how the states in the middle of
// a drag become observable.
class AlertControls : public AlertTest {
protected:
    void showAlert(const foundation::Dictionary& changes = {}) {
        build(changes);
        alert._showAlert();
        advance(0.2);
    }

    // A drag on the grabber strip to panel heights `ys` (panel coordinates), lifted at the last
    // unless `hold`.
    void drag(const std::vector<double>& ys, bool hold) {
        // x stays at 150, the middle of the 300 point wide panel, as only the height matters.
        std::vector<CGPoint> points;
        for (double y : ys)
            points.push_back(CGPointMake(150, y));
        UIKitControl::pan(view("swiper"), points, hold);
    }

    // What one drag position decides: the panel's height, the places of the strip and separator,
    // the fading of the detail rows, and the chevron's state.
    struct Details {
        double panelHeight, swiperY, separatorY, rowAlpha, separatorAlpha;
        long grabberState;
    };
    void expectDetails(const Details& d, const std::string& what) {
        SCOPED_TRACE(what);
        auto panel = view("alertView");
        EXPECT_DOUBLE_EQ(panel->bounds().size.height, d.panelHeight);
        // The centre stays put at every height, so the panel grows by equal amounts upwards and
        // downwards. (160, 284) is the middle of the default 320 by 568 screen.
        EXPECT_EQ(panel->center(), CGPointMake(160, 284));
        EXPECT_DOUBLE_EQ(view("swiper")->frame().origin.y, d.swiperY);
        EXPECT_DOUBLE_EQ(view("lineView4")->frame().origin.y, d.separatorY);
        for (const char* row :
             {"currentAmps", "maxAmps", "designAmps", "temprature", "cycles", "wearLevel"})
            EXPECT_DOUBLE_EQ(view(row)->alpha(), d.rowAlpha) << row;
        EXPECT_DOUBLE_EQ(view("lineView4")->alpha(), d.separatorAlpha);
        EXPECT_EQ(view<ChevronView>("grabber")->state(), d.grabberState);
    }

    // In both resting states the strip lies 30 above the panel's lower edge and the separator 35
    // above it: 250 gives 220 and 215, 320 gives 290 and 285.
    const Details collapsed{250, 220, 215, 0, 0, 0};
    const Details expanded{320, 290, 285, 1, 0.25, 1};
};

TEST_F(AlertControls, DraggingTheGrabberStrip) {
    boot(device("iPhone7,2"));
    struct Case {
        const char* what;
        std::vector<double> ys;
        bool hold;
        Details after;
    };
    // While held, the panel takes the finger's height and the rows' alpha is (height - 250) / 70,
    // the separator's a quarter of that: 285 gives 35 / 70 = 0.5 and 0.125. The alpha is not
    // capped, so 344 gives 94 / 70. Held heights of 350 or 200 are out of range and change
    // nothing. On lifting, anything above 320 expands and 320 itself collapses.
    const std::vector<Case> cases = {
        {"held at 285", {240, 285}, true, {285, 255, 250, 0.5, 0.125, 0}},
        {"held at 250", {230, 250}, true, {250, 220, 215, 0, 0, 0}},
        {"held at 344", {300, 344}, true, {344, 314, 309, 94 / 70.0f, 94 / 70.0f * 0.25f, 0}},
        {"held past the range", {350}, true, collapsed},
        {"lifted at 350", {300, 350}, false, expanded},
        {"lifted at 320", {300, 320}, false, collapsed},
        {"lifted at 320.5", {300, 320.5}, false, expanded},
        {"held above the edge", {230, 200}, true, collapsed},
        {"lifted above the edge", {230, 200}, false, collapsed},
    };
    for (const Case& c : cases) {
        // A new alert is made for each case on the same platform; view() searches the window of
        // the latest one.
        showAlert();
        drag(c.ys, c.hold);
        advance(0.3);
        expectDetails(c.after, c.what);
    }
}

TEST_F(AlertControls, AHeldDragThatLeavesTheRangeKeepsItsLastHeight) {
    boot(device("iPhone7,2"));
    showAlert();
    drag({240, 300}, true);
    // 400 is out of range and is ignored, so the panel stays at 300 with row alpha 50 / 70, rather
    // than jumping to an end.
    drag({400}, true);
    advance(0.3);
    expectDetails({300, 270, 265, 50 / 70.0f, 50 / 70.0f * 0.25f, 0}, "past the range");
    // 280 is not above 320, so lifting there collapses the panel.
    drag({280}, false);
    advance(0.3);
    expectDetails(collapsed, "lifted at 280");
    // Expanded, then dragged back up and lifted: collapsed again.
    drag({300, 330}, false);
    advance(0.3);
    expectDetails(expanded, "expanded");
    drag({300, 260}, false);
    advance(0.3);
    expectDetails(collapsed, "collapsed again");
}

// Each edge of `sample` lies between that edge of `from` and of `to`.
void expectBetween(CGRect sample, CGRect from, CGRect to, const std::string& what) {
    // Comparing the four sides, instead of origin and size, catches a frame whose size and
    // position run out of step.
    const auto edges = [](CGRect r) {
        return std::array<double, 4>{CGRectGetMinX(r), CGRectGetMinY(r), CGRectGetMaxX(r),
                                     CGRectGetMaxY(r)};
    };
    const auto s = edges(sample), a = edges(from), b = edges(to);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An edge may move either way: on the 667 point high portrait screen the panel's top goes
        // from 208.5 up to 173.5 while its bottom goes from 458.5 down to 493.5. The 1e-9 absorbs
        // rounding.
        EXPECT_GE(s[i], std::fmin(a[i], b[i]) - 1e-9) << what << " edge " << i;
        EXPECT_LE(s[i], std::fmax(a[i], b[i]) + 1e-9) << what << " edge " << i;
    }
}

// Opening the details is one movement on screen, from the collapsed panel to the expanded one:
// every instant on the way lies between the two, the panel staying centred in the window, in
// portrait and turned alike.
TEST_F(AlertControls, OpeningTheDetailsMovesStraightFromCollapsedToExpanded) {
    struct Case {
        const char* what;
        double screenWidth, screenHeight;
        long orientation;
    };
    const Case cases[] = {
        {"375x667 portrait", 375, 667, 1},
        {"375x667 landscape", 375, 667, 3},
        {"320x568 landscape", 320, 568, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(device("iPhone7,2", c.screenWidth, c.screenHeight));
        build({}, c.orientation);
        alert._showAlert();
        advance(0.2);
        auto panel = view("alertView");
        auto swiper = view("swiper");
        // The expected frames come from the window's own bounds, so one calculation serves
        // portrait and both turned cases.
        const CGRect window = alertWindow()->bounds();
        const CGPoint middle = CGPointMake(CGRectGetMidX(window), CGRectGetMidY(window));
        const auto centred = [&](double height) {
            return CGRectMake(middle.x - 150, middle.y - height / 2, 300, height);
        };
        const CGRect panelFrom = centred(250), panelTo = centred(320);
        expectRect(panel->presentationFrame(), panelFrom, "collapsed");
        const CGRect swiperFrom = swiper->presentationFrame();

        // Lifting at 350 is beyond 320, so this starts the opening animation.
        drag({350}, false);
        double reached = 0;
        // The sample at 0.0 catches a jump at the very start, and 0.24 lies just before the
        // animation's end at 0.25.
        for (double elapsed : {0.0, 0.02, 0.06, 0.125, 0.2, 0.24}) {
            // advance() takes a step, not a point in time, so only the difference from the last
            // sample is run.
            advance(elapsed - reached);
            reached = elapsed;
            const std::string when = "at " + std::to_string(elapsed) + " s";
            expectBetween(panel->presentationFrame(), panelFrom, panelTo, "panel " + when);
            EXPECT_DOUBLE_EQ(panel->presentationCenter().x, middle.x) << when;
            EXPECT_DOUBLE_EQ(panel->presentationCenter().y, middle.y) << when;
            expectBetween(swiper->presentationFrame(), swiperFrom, CGRectMake(0, 290, 300, 30),
                          "swiper " + when);
        }
        advance(0.25 - reached);
        expectRect(panel->presentationFrame(), panelTo, "expanded");
        expectRect(swiper->presentationFrame(), CGRectMake(0, 290, 300, 30), "expanded swiper");
        EXPECT_FALSE(panel->isAnimating());
    }
}

TEST_F(AlertControls, TappingTheGrabberStripOrTheDimmingLayerDismisses) {
    for (const char* target : {"swiper", "backgroundView"}) {
        SCOPED_TRACE(target);
        boot();
        showAlert();
        int calls = 0;
        // The counter proves that the completion runs exactly once for a dismissal, not merely
        // that it runs.
        alert.setCompletion([&] { ++calls; });
        UIKitControl::tap(view(target));
        advance(0.2);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(alertWindow()->isHidden());
    }
}

TEST_F(AlertControls, TheLowPowerModeButtonSwitchesBackAndForth) {
    boot();
    showAlert();
    auto button = view<UIButton>("powerSavingButton");
    auto bolt = view<UIImageView>("bolt");
    struct Step {
        int mode;
        const char* title;
        RGBA tint;
    };
    // The steps build on each other: the first tap turns the mode on, the second turns it off
    // again. The title names what the next tap would do, so mode 1 goes with "Deactivate".
    for (const Step& step : {Step{1, "Deactivate battery saving mode", {1, 1, 0, 1}},
                             Step{0, "Activate battery saving mode", {0, 1, 0, 1}}}) {
        UIKitControl::tap(button);
        EXPECT_EQ(frameworks::BatterySaverControl::mode(), step.mode);
        EXPECT_EQ(button->titleForState(UIControlStateNormal), step.title);
        EXPECT_EQ(rgba(bolt->ownTintColor()), step.tint);
    }
}

TEST_F(AlertControls, WithoutLowPowerModeTheButtonChangesNothing) {
    // Systems before 9.0 have no battery saver: every message to it answers 0.
    boot(device("iPhone6,2", 320, 568, "8.4"));
    showAlert();
    auto button = view<UIButton>("powerSavingButton");
    UIKitControl::tap(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Activate battery saving mode");
    EXPECT_EQ(rgba(view("bolt")->ownTintColor()), (RGBA{0, 1, 0, 1}));
}

TEST_F(AlertControls, TheSliderStartsAtTheScreensBrightness) {
    boot();
    // The brightness is set before the alert is built, because the slider takes its starting value
    // from the screen.
    UIScreen::mainScreen()->setBrightness(0.7);
    showAlert();
    auto slider = view<UISlider>("brightnessSlider");
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_FLOAT_EQ(slider->maximumValue(), 0.99f);
    EXPECT_EQ(rgba(slider->ownTintColor()), (RGBA{0.5, 0.5, 0.5, 1}));
}

TEST_F(AlertControls, TheSliderOpensOneTransactionPerDragFromSystemsAfter8) {
    // 8.1 is the lowest version here that uses transactions; 8.0 sets the screen directly.
    for (const char* version : {"8.1", "9.3.5", "10.2"}) {
        SCOPED_TRACE(version);
        boot(device("iPhone6,2", 320, 568, version));
        showAlert();
        auto slider = view<UISlider>("brightnessSlider");
        // A reference to the live counters, so each later check sees the counts after the latest
        // slide.
        const auto& transactions = frameworks::DisplayControl::transactions();
        // The finger stays down, so three value changes share one transaction and it remains open.
        UIKitControl::slide(slider, {0.2f, 0.3f, 0.4f}, false);
        EXPECT_EQ(transactions.created, 1);
        EXPECT_EQ(transactions.open(), 1);
        EXPECT_FLOAT_EQ(static_cast<float>(UIScreen::mainScreen()->brightness()), 0.4f);
        // This continues the same drag and lifts: no second transaction is created and the open
        // one is closed.
        UIKitControl::slide(slider, {0.6f}, true);
        EXPECT_EQ(transactions.created, 1);
        EXPECT_EQ(transactions.open(), 0);
        EXPECT_FLOAT_EQ(static_cast<float>(UIScreen::mainScreen()->brightness()), 0.6f);
        // The next drag opens a new one.
        UIKitControl::slide(slider, {0.5f}, true);
        EXPECT_EQ(transactions.created, 2);
        EXPECT_EQ(transactions.open(), 0);
    }
}

TEST_F(AlertControls, TheSliderSetsTheScreenDirectlyUpTo8) {
    for (const char* version : {"7.1.2", "8.0"}) {
        SCOPED_TRACE(version);
        boot(device("iPhone6,2", 320, 568, version));
        showAlert();
        UIKitControl::slide(view<UISlider>("brightnessSlider"), {0.25f, 0.8f}, false);
        EXPECT_FLOAT_EQ(static_cast<float>(UIScreen::mainScreen()->brightness()), 0.8f);
        UIKitControl::slide(view<UISlider>("brightnessSlider"), {0.3f}, true);
        EXPECT_FLOAT_EQ(static_cast<float>(UIScreen::mainScreen()->brightness()), 0.3f);
        // The count stays at zero even after the lift, so neither part of the drag went through a
        // transaction.
        EXPECT_EQ(frameworks::DisplayControl::transactions().created, 0);
    }
}

} // namespace
