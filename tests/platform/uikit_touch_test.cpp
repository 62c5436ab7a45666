/*
 * Sends simulated taps, pans, slides and drags through UIKitControl and checks which handlers run,
 * in what order and with what state. The handlers belong to a class registered with the
 * Objective-C runtime; controls and gesture recognisers call them by selector, and they append a
 * line to one shared log. The fixture empties that log and builds a window with a panel before a
 * test starts; tests clear it again between steps. Points given to tapAt and drag are on the
 * screen, those given to pan are in the parent of the view.
 */
#include "platform/foundation/value.h"
#include "testing/uikit_fixture.h"

#include <string>
#include <vector>

namespace {

using TouchTest = UIKitTest;

// What the handlers saw, in order.
std::vector<std::string>& calls() {
    // The handlers are lambdas turned into plain function pointers, which cannot capture anything,
    // so they reach the log through this static. It outlives a single test.
    static std::vector<std::string> log;
    return log;
}

// A plug-in's class with handlers of each argument count.
objc::Class registerHandlerClass() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls = runtime.registerClass("TouchHandler", "NSObject");
    // The last argument is the type encoding and has to match the function: "v@:" returns nothing
    // and takes the object and selector, "v@:@" takes one more object, the sender.
    runtime.define(cls, "dismiss",
                   objc::IMP(+[](objc::Id, objc::SEL) { calls().push_back("dismiss"); }), "v@:");
    runtime.define(cls, "pressed:", objc::IMP(+[](objc::Id, objc::SEL, objc::Id sender) {
                       calls().push_back(std::string("pressed:") +
                                         objc::class_getName(objc::object_getClass(sender)));
                   }),
                   "v@:@");
    // Logs state and y, cut to a whole number, in the coordinates of the superview. In
    // "moved:2@285" the state is 2; 1 begins a gesture and 3 ends it.
    runtime.define(cls, "moved:", objc::IMP(+[](objc::Id, objc::SEL, objc::Id sender) {
                       auto pan = sender.as<UIGestureRecognizer>();
                       CGPoint p = pan->locationInView(pan->view()->superview().get());
                       calls().push_back("moved:" + std::to_string(pan->state()) + "@" +
                                         std::to_string(static_cast<int>(p.y)));
                   }),
                   "v@:@");
    // Logs the value in hundredths, cut and not rounded, so 0.495 gives 49. The letter is t while
    // the slider tracks and r once it is released.
    runtime.define(cls, "changed:", objc::IMP(+[](objc::Id, objc::SEL, objc::Id sender) {
                       auto slider = sender.as<UISlider>();
                       calls().push_back(
                           "changed:" + std::to_string(static_cast<int>(slider->value() * 100)) +
                           (slider->isTracking() ? "t" : "r"));
                   }),
                   "v@:@");
    return cls;
}

class TouchFixture : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        calls().clear();
        handler = registerHandlerClass()->createInstance();
        w = window();
        // The panel's origin is the offset between its coordinates and the screen: panel (150,
        // 235) is screen (160, 394).
        panel = makeView<UIView>(CGRectMake(10, 159, 300, 250));
        panel->setAccessibilityIdentifier("alertView");
        w->addSubview(panel);
    }
    // Controls hold their targets weakly, so this member is what keeps the handler alive during a
    // test.
    objc::Id handler;
    std::shared_ptr<UIWindow> w;
    std::shared_ptr<UIView> panel;
};

TEST_F(TouchFixture, AButtonTapSendsItsActionsThroughTheRuntime) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(15, 60, 270, 30));
    button->setAccessibilityIdentifier("powerSavingButton");
    button->addTarget(handler, "pressed:", UIControlEventTouchUpInside);
    button->addTarget(handler, "dismiss", UIControlEventTouchDown);
    panel->addSubview(button);
    UIKitControl::tap(UIKitControl::resolveTarget("powerSavingButton"));
    // The touch down comes before the touch up, so "dismiss" is logged first although it was added
    // second.
    EXPECT_EQ(calls(), (std::vector<std::string>{"dismiss", "pressed:UIButton"}));

    // A replaced handler runs in place of the original.
    calls().clear();
    objc::IMP original;
    // The button is left as it is: it sends a selector, which now leads to the replacement. The
    // replacement does not call the original, so no "pressed:UIButton" appears.
    objc::MSHookMessageEx(
        objc::objc_getClass("TouchHandler"), objc::sel_registerName("pressed:"),
        objc::IMP(+[](objc::Id, objc::SEL, objc::Id) { calls().push_back("replacement"); }),
        &original);
    UIKitControl::tapAt({100, 234}); // the button's centre on the screen
    EXPECT_EQ(calls(), (std::vector<std::string>{"dismiss", "replacement"}));

    const auto& pairs = button->targetActions();
    // The pairs keep the order in which they were added, not the order in which they fire.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_STREQ(objc::sel_getName(pairs[0].action), "pressed:");
    EXPECT_EQ(pairs[0].target.lock(), handler);
    EXPECT_EQ(pairs[0].events, UIControlEventTouchUpInside);
}

TEST_F(TouchFixture, ATapGoesToTheNearestRecogniserAboveTheTouchedView) {
    auto background = makeView<UIView>(CGRectMake(0, 0, 320, 568));
    w->insertSubviewAtIndex(background, 0);
    background->addGestureRecognizer(
        makeGestureRecognizer<UITapGestureRecognizer>(handler, "dismiss"));
    auto grabber = makeView<UIView>(CGRectMake(132, 10, 36, 10));
    grabber->setUserInteractionEnabled(false);
    auto swiper = makeView<UIView>(CGRectMake(0, 220, 300, 30));
    swiper->setAccessibilityIdentifier("swiper");
    swiper->addGestureRecognizer(makeGestureRecognizer<UITapGestureRecognizer>(handler, "moved:"));
    swiper->addSubview(grabber);
    panel->addSubview(swiper);

    UIKitControl::tapAt({5, 5}); // outside the panel: the dimming layer
    EXPECT_EQ(calls(), std::vector<std::string>{"dismiss"});
    calls().clear();
    UIKitControl::tapAt({160, 394}); // on the grabber, which takes no touches: the swiper
    ASSERT_EQ(calls().size(), 1u);
    // Tests for a prefix: a tap reports state 3, and the y after it does not matter here.
    EXPECT_EQ(calls()[0].rfind("moved:3", 0), 0u);
    calls().clear();
    // The background lies behind the panel but is its sibling, not its ancestor, so the search
    // upwards from the panel does not find its recogniser.
    UIKitControl::tapAt({160, 300}); // on the panel, which has no recogniser: nothing
    EXPECT_TRUE(calls().empty());
    swiper->setHidden(true);
    EXPECT_THROW(UIKitControl::tap(swiper), std::runtime_error);
    EXPECT_THROW(UIKitControl::resolveTarget("absent"), std::runtime_error);
}

TEST_F(TouchFixture, APanReportsItsStatesInTheParentsCoordinates) {
    auto swiper = makeView<UIView>(CGRectMake(0, 220, 300, 30));
    auto pan = makeGestureRecognizer<UIPanGestureRecognizer>(handler, "moved:");
    swiper->addGestureRecognizer(pan);
    panel->addSubview(swiper);
    // With true the finger stays down, so no state 3 is logged. The first point is reported twice,
    // as the beginning and as a first move.
    UIKitControl::pan(swiper, {{150, 260}, {150, 285}}, true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"moved:1@260", "moved:2@260", "moved:2@285"}));
    // Translation counts from the first point of the gesture: 285 - 260 = 25.
    EXPECT_EQ(pan->translationInView(panel.get()), CGPointMake(0, 25));
    calls().clear();
    UIKitControl::pan(swiper, {{150, 320}}, false); // the held finger goes on, then lifts
    EXPECT_EQ(calls(), (std::vector<std::string>{"moved:2@320", "moved:3@320"}));
    calls().clear();
    UIKitControl::pan(swiper, {{150, 350}}, false); // a new gesture begins
    EXPECT_EQ(calls().front(), "moved:1@350");
    EXPECT_THROW(UIKitControl::pan(panel, {{0, 0}}, false), std::runtime_error);
}

TEST_F(TouchFixture, ASlideTracksUntilReleased) {
    auto slider = makeView<UISlider>(CGRectMake(30, 105, 240, 40));
    slider->setMaximumValue(0.99f);
    slider->addTarget(handler, "changed:", UIControlEventValueChanged);
    panel->addSubview(slider);
    // These are slider values, not positions, and 1.5 is held to the maximum of 0.99. The flag is
    // the reverse of the one in pan: here true lets go.
    UIKitControl::slide(slider, {0.25f, 1.5f}, false);
    EXPECT_TRUE(slider->isTracking());
    UIKitControl::slide(slider, {0.5f}, true);
    EXPECT_FALSE(slider->isTracking());
    EXPECT_EQ(calls(), (std::vector<std::string>{"changed:25t", "changed:99t", "changed:50t",
                                                 "changed:50r"}));
}

// A drag in screen points: the slider under the finger follows its share of the slider's width
// and is let go; elsewhere the nearest pan gesture above the touched view is dragged, in its
// parent's coordinates; on nothing that reacts nothing happens.
TEST_F(TouchFixture, ADragSlidesTheSliderOrPansUnderTheFinger) {
    auto slider = makeView<UISlider>(CGRectMake(30, 105, 240, 40)); // x 40…280 on the screen
    slider->setMaximumValue(0.99f);
    slider->addTarget(handler, "changed:", UIControlEventValueChanged);
    panel->addSubview(slider);
    // The first point only touches down and logs no change. At x 160 the share is (160 - 40) / 240
    // = 0.5, and half of 0.99 gives 49; x 400 is past the end and gives the maximum.
    UIKitControl::drag({{100, 284}, {160, 284}, {400, 284}});
    EXPECT_EQ(calls(), (std::vector<std::string>{"changed:49t", "changed:99t", "changed:99r"}));
    EXPECT_FALSE(slider->isTracking());

    calls().clear();
    auto swiper = makeView<UIView>(CGRectMake(0, 220, 300, 30));
    swiper->addGestureRecognizer(makeGestureRecognizer<UIPanGestureRecognizer>(handler, "moved:"));
    swiper->addSubview(makeView<UIView>(CGRectMake(132, 10, 36, 10)));
    panel->addSubview(swiper);
    UIKitControl::drag({{160, 394}, {160, 419}}); // on the swiper's child, 235 in the panel
    EXPECT_EQ(calls(), (std::vector<std::string>{"moved:1@235", "moved:2@235", "moved:2@260",
                                                 "moved:3@260"}));

    calls().clear();
    UIKitControl::drag({{160, 200}, {160, 300}}); // the panel, which reacts to nothing
    // A disabled slider ignores a drag that moved it before.
    slider->setEnabled(false);
    UIKitControl::drag({{100, 284}, {160, 284}});
    EXPECT_TRUE(calls().empty());
    // The same slider ignored two points without an error, so it is the single point that throws:
    // a drag needs somewhere to go.
    EXPECT_THROW(UIKitControl::drag({{100, 284}}), std::runtime_error);
}

TEST_F(TouchFixture, TargetsAreHeldWeakly) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 50, 50));
    panel->addSubview(button);
    {
        // This is the sole owner of the target, which is gone when the scope ends.
        objc::Id temporary = objc::objc_getClass("TouchHandler")->createInstance();
        button->addTarget(temporary, "pressed:", UIControlEventTouchUpInside);
    }
    UIKitControl::tap(button);
    EXPECT_TRUE(calls().empty());
    // The entry stays in the list with a target that no longer locks, and the tap passes over it.
    ASSERT_EQ(button->targetActions().size(), 1u);
    EXPECT_FALSE(button->targetActions()[0].target.lock());
}

TEST_F(TouchFixture, RotationReachesSpringBoardsWallpaperController) {
    UIKitControl::rotate(3);
    EXPECT_EQ(UIApplication::activeInterfaceOrientation(), 3);
    // The second value is read back through the other query and arrives as given.
    UIKitControl::rotate(7);
    EXPECT_EQ(UIApplication::statusBarOrientation(), 7);
}

} // namespace
