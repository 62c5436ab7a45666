/*
 * Compares a view's model value, which an animation block changes at once, with its presentation
 * value, the one on the screen, at chosen moments. A test starts an animation, calls wait to let
 * part of the duration pass, then samples the presentation or what the completions recorded.
 * Completions run during a wait and not inside the animateWithDuration call, so a test has to wait
 * before it looks for them, if only for zero seconds. With the linear curve the expected numbers
 * are plain interpolations between start and target.
 */
#include "testing/uikit_fixture.h"

#include <string>
#include <vector>

namespace {

using AnimationTest = UIKitTest;

TEST_F(AnimationTest, TheModelChangesAtOnceAndTheScreenFollowsTheCurve) {
    struct Case {
        unsigned long options;
        double atQuarter; // presentation alpha a quarter of the way through, 0 → 1
    } cases[] = {
        {UIViewAnimationOptionCurveLinear, 0.25},
        {UIViewAnimationOptionCurveEaseOut, 0.0},   // above the linear value
        {UIViewAnimationOptionCurveEaseIn, 0.0},    // below it
        {UIViewAnimationOptionCurveEaseInOut, 0.0}, // below it, symmetric
    };
    // One sample per curve in the order of cases, so 0 to 3 below are linear, ease out, ease in
    // and ease in-out. Reordering the table breaks those checks.
    std::vector<double> quarter;
    for (const Case& c : cases) {
        auto view = makeView<UIView>(CGRectMake(0, 0, 10, 10));
        view->setAlpha(0);
        UIView::animateWithDuration(
            0.2, 0, c.options, [&] { view->setAlpha(1); }, nullptr);
        EXPECT_EQ(view->alpha(), 1);
        EXPECT_EQ(view->presentationAlpha(), 0);
        // 0.05 of 0.2 seconds is the quarter point; the 0.15 that follows brings the animation
        // exactly to its end.
        wait(0.05);
        quarter.push_back(view->presentationAlpha());
        wait(0.15);
        EXPECT_EQ(view->presentationAlpha(), 1);
        EXPECT_FALSE(view->isAnimating());
    }
    EXPECT_DOUBLE_EQ(quarter[0], 0.25);
    EXPECT_GT(quarter[1], 0.25);
    EXPECT_LT(quarter[2], 0.25);
    EXPECT_LT(quarter[3], 0.25);
    EXPECT_GT(quarter[3], quarter[2]);
}

TEST_F(AnimationTest, AnInterruptedAnimationCompletesUnfinishedFirst) {
    auto view = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    std::vector<std::string> order;
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveEaseOut, [&] { view->setAlpha(0); },
        [&](bool finished) { order.push_back(finished ? "1:yes" : "1:no"); });
    wait(0.1);
    // The model alpha is already 0, yet setting it to 0 again still interrupts the first animation
    // and runs for a full 0.2 seconds of its own.
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveEaseOut, [&] { view->setAlpha(0); },
        [&](bool finished) { order.push_back(finished ? "2:yes" : "2:no"); });
    EXPECT_TRUE(order.empty()); // nothing runs inside the call
    // A wait of zero is enough to deliver the completion of the interrupted animation.
    wait(0);
    EXPECT_EQ(order, std::vector<std::string>{"1:no"});
    // This stops 0.01 short of the second animation's end, which shows that its completion comes
    // neither early nor together with the first.
    wait(0.19);
    EXPECT_EQ(order.size(), 1u);
    wait(0.01);
    EXPECT_EQ(order, (std::vector<std::string>{"1:no", "2:yes"}));
}

TEST_F(AnimationTest, OtherPropertiesAndEmptyBlocksCompleteAsFinished) {
    auto view = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    std::vector<std::string> order;
    UIView::animateWithDuration(
        0.3, 0, 0, [&] { view->setAlpha(0.5); },
        [&](bool finished) { order.push_back(finished ? "alpha" : "!"); });
    UIView::animateWithDuration(
        0.1, 0, 0,
        [&] {
            view->setCenter({50, 50});
        },
        [&](bool finished) { order.push_back(finished ? "center" : "!"); });
    // The block changes nothing, so there is nothing to animate: its completion is due at once,
    // not after the 0.5 seconds asked for.
    UIView::animateWithDuration(
        0.5, 0, 0, [] {}, [&](bool finished) { order.push_back(finished ? "empty" : "!"); });
    wait(0);
    EXPECT_EQ(order, std::vector<std::string>{"empty"});
    // The log follows end times and not start order: the centre is done at 0.1 and the alpha,
    // started before it, at 0.3. A "!" would mean one was reported as unfinished.
    wait(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"empty", "center", "alpha"}));
}

TEST_F(AnimationTest, BeginFromCurrentStateStartsFromTheScreen) {
    struct Case {
        unsigned long options;
        double startsAt; // presentation x just after the second animation starts
    } cases[] = {
        {UIViewAnimationOptionCurveLinear, 100}, // old target
        {UIViewAnimationOptionCurveLinear | UIViewAnimationOptionBeginFromCurrentState, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        auto view = makeView<UIView>(CGRectMake(0, 0, 0, 0));
        UIView::animateWithDuration(
            1, 0, UIViewAnimationOptionCurveLinear,
            [&] {
                view->setCenter({100, 0});
            },
            nullptr);
        wait(0.5);
        EXPECT_DOUBLE_EQ(view->presentationCenter().x, 50);
        // The view is on the screen at x 50 while its model is at 100. Without the flag the second
        // animation starts from the model and the view jumps to 100; with it the view goes on from
        // 50.
        UIView::animateWithDuration(
            1, 0, c.options,
            [&] {
                view->setCenter({200, 0});
            },
            nullptr);
        EXPECT_DOUBLE_EQ(view->presentationCenter().x, c.startsAt);
        // Half of the second animation: from 100 to 200 that is x 150, from 50 to 200 it is 125.
        wait(0.5);
        EXPECT_DOUBLE_EQ(view->presentationCenter().x, (c.startsAt + 200) / 2);
        wait(0.5);
        EXPECT_DOUBLE_EQ(view->presentationCenter().x, 200);
    }
}

TEST_F(AnimationTest, FrameThenCenterInOneBlockIsOneAnimationFromWhereTheViewWas) {
    auto view = makeView<UIView>(CGRectMake(0, 100, 100, 100)); // centre (50, 150)
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setFrame(CGRectMake(0, 300, 100, 100)); // a drop the block goes on to undo
            // The frame alone would put the centre at y 350. This later change replaces that
            // target but keeps the start at 150, so the path runs from 150 to 50 and is at 125
            // after a quarter.
            view->setCenter(CGPointMake(50, 50));
        },
        nullptr);
    double elapsed = 0;
    for (auto [at, y] : {std::pair{0.0, 150.0}, {0.25, 125.0}, {0.5, 100.0}, {1.0, 50.0}}) {
        // The table holds times since the start, while wait takes a step, hence the difference.
        wait(at - elapsed);
        elapsed = at;
        EXPECT_DOUBLE_EQ(view->presentationCenter().y, y) << at;
    }
}

TEST_F(AnimationTest, ADelayHoldsTheStartValue) {
    auto view = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    bool done = false;
    UIView::animateWithDuration(
        0.2, 0.3, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); },
        [&](bool) { done = true; });
    wait(0.2);
    EXPECT_EQ(view->presentationAlpha(), 1);
    // Now 0.4 seconds in: 0.3 of delay and 0.1 of the 0.2 second duration, so half way.
    wait(0.2);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
    EXPECT_FALSE(done);
    wait(0.1);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, RotationTurnsThroughTheAngle) {
    auto view = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] { view->setTransform(CGAffineTransformMakeRotation(M_PI)); }, nullptr);
    wait(0.5);
    CGAffineTransform half = view->presentationTransform();
    // Here a is the cosine and b the sine of the angle. Blending the two matrices entry by entry
    // would give 0 for both at this point.
    EXPECT_NEAR(half.a, 0, 1e-9);
    EXPECT_NEAR(half.b, 1, 1e-9); // a quarter turn, not a squashed matrix
    wait(0.5);
    EXPECT_EQ(view->presentationTransform(), CGAffineTransformMakeRotation(M_PI));

    // From landscape left to upside down is a quarter turn on, not three quarters back.
    view->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] { view->setTransform(CGAffineTransformMakeRotation(M_PI)); }, nullptr);
    wait(0.5);
    CGAffineTransform between = view->presentationTransform();
    // Half way from -90 to -180 degrees is -135, where sine and cosine are both negative. The long
    // way round would pass 45 degrees, where both are positive.
    EXPECT_NEAR(between.a, -M_SQRT1_2, 1e-9);
    EXPECT_NEAR(between.b, -M_SQRT1_2, 1e-9);
}

TEST_F(AnimationTest, AResizeInsideABlockAnimatesTheAutoresizedChildren) {
    auto parent = makeView<UIView>(CGRectMake(0, 0, 320, 568));
    auto child = makeView<UIView>(CGRectMake(10, 159, 300, 250));
    child->setAutoresizingMask(45);
    parent->addSubview(child);
    UIView::animateWithDuration(
        0.5, 0, UIViewAnimationOptionCurveLinear,
        [&] { parent->setBounds(CGRectMake(0, 0, 568, 568)); }, nullptr);
    // The parent grows by 248 in width, and the child's centre moves by half of that, from 160 to
    // 284. Half way through it is at 222.
    EXPECT_EQ(child->center(), CGPointMake(284, 284));
    EXPECT_EQ(child->presentationCenter(), CGPointMake(160, 284));
    wait(0.25);
    EXPECT_DOUBLE_EQ(child->presentationCenter().x, 222);
}

// A completion that holds its view keeps it alive until it has run, and leaves nothing behind.
TEST_F(AnimationTest, CompletionsKeepTheirObjectsUntilTheyRun) {
    std::weak_ptr<UIView> watched;
    {
        auto view = makeView<UIView>(CGRectMake(0, 0, 10, 10));
        watched = view;
        // Both lambdas hold the view by value, so after the scope ends they are what can keep it
        // alive.
        UIView::animateWithDuration(
            0.2, 0, 0, [view] { view->setAlpha(0); }, [view](bool) { view->setHidden(true); });
    }
    EXPECT_FALSE(watched.expired());
    wait(0.2);
    EXPECT_TRUE(watched.expired());
}

TEST_F(AnimationTest, AChangeOutsideABlockRetargetsTheAnimationInFlight) {
    auto view = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    bool finished = false;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); },
        [&](bool f) { finished = f; });
    wait(0.5);
    // The start value and the clock stay, only the target moves: half way from 1 to the new 0.5 is
    // 0.75. The animation still ends on time and counts as finished.
    view->setAlpha(0.5);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.75);
    wait(0.5);
    EXPECT_TRUE(finished);
    EXPECT_EQ(view->presentationAlpha(), 0.5);
}

} // namespace
