/*
 * Builds small view trees and checks what UIKit code would observe in them: geometry, tint, hit
 * testing, window order, text attributes, images and layout calls. A test makes views with
 * `makeView` or `window`, attaches them, changes a property and reads the result from a getter,
 * from UIKitControl or through an Objective-C message. The order counts, because resizing and
 * inheritance act on views already attached. Tests that depend on the device start it again with
 * `boot` or `platform::setUp` first.
 */
#include "testing/device_folder.h"
#include "testing/uikit_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using ViewTest = UIKitTest;

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform) {
    auto view = makeView<UIView>(CGRectMake(10, 20, 100, 50));
    expectRect(view->bounds(), CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(view->center(), CGPointMake(60, 45));
    view->setTransform(CGAffineTransformMakeScale(2, 2));
    // The view scales about its centre: 100×50 becomes 200×100 around (60, 45), so the origin
    // moves to (60 − 100, 45 − 50).
    expectRect(view->frame(), CGRectMake(-40, -5, 200, 100));
    // A new transform replaces the old one; were the two combined, the turned frame would be
    // 100×200, not 50×100.
    view->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    CGRect turned = view->frame();
    EXPECT_NEAR(turned.size.width, 50, 1e-9);
    EXPECT_NEAR(turned.size.height, 100, 1e-9);
    EXPECT_EQ(view->center(), CGPointMake(60, 45));
}

// Flexible parts share a parent's change in proportion to their lengths.
TEST_F(ViewTest, AutoresizingFollowsTheParentsBounds) {
    struct Case {
        // The bits are UIKit's: 1 left margin, 2 width, 4 right margin, 8 top margin, 16 height,
        // 32 bottom margin. Mask 45 has side margins of 10 each, so the extra 248 splits evenly
        // and x becomes 10 + 124. Mask 63 scales across by 568/320: −160 gives −284, 640 gives
        // 1136. With 18 the width takes all 248 although it starts at zero.
        unsigned long mask;
        CGRect before;
        CGRect after; // parent 320×568 → 568×568
    } cases[] = {
        {0, CGRectMake(10, 159, 300, 250), CGRectMake(10, 159, 300, 250)},
        {45, CGRectMake(10, 159, 300, 250), CGRectMake(134, 159, 300, 250)},
        {63, CGRectMake(-160, -284, 640, 1136), CGRectMake(-284, -284, 1136, 1136)},
        {2, CGRectMake(0, 150, 300, 60), CGRectMake(0, 150, 548, 60)},
        {1, CGRectMake(20, 0, 100, 10), CGRectMake(268, 0, 100, 10)},
        {4, CGRectMake(20, 0, 100, 10), CGRectMake(20, 0, 100, 10)},
        {3, CGRectMake(100, 0, 100, 10), CGRectMake(224, 0, 224, 10)},
        {18, CGRectZero, CGRectMake(0, 0, 248, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = makeView<UIView>(CGRectMake(0, 0, 320, 568));
        auto child = makeView<UIView>(c.before);
        child->setAutoresizingMask(c.mask);
        // The child has to be attached first: it is the change of the parent's bounds that gets
        // shared out, not their final size.
        parent->addSubview(child);
        parent->setBounds(CGRectMake(0, 0, 568, 568));
        expectRect(child->frame(), c.after);
    }
}

TEST_F(ViewTest, AutoresizingKeepsATransformedChildsTransform) {
    auto parent = makeView<UIView>(CGRectMake(0, 0, 320, 568));
    auto panel = makeView<UIView>(CGRectMake(10, 159, 300, 250));
    panel->setAutoresizingMask(45);
    panel->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    parent->addSubview(panel);
    parent->setBounds(CGRectMake(0, 0, 568, 568));
    // The centre starts at x = 160 and gains half of the extra 248. Resizing from the scaled
    // frame, 330×275, would let the scale leak into the bounds.
    EXPECT_EQ(panel->center(), CGPointMake(284, 284));
    expectRect(panel->bounds(), CGRectMake(0, 0, 300, 250));
    EXPECT_EQ(panel->transform(), CGAffineTransformMakeScale(1.1, 1.1));
}

TEST_F(ViewTest, TintIsInheritedUntilSet) {
    auto root = makeView<UIView>();
    auto middle = makeView<UIView>();
    auto leaf = makeView<UIImageView>();
    root->addSubview(middle);
    middle->addSubview(leaf);
    EXPECT_EQ(*leaf->tintColor(), *UIColor::systemBlueColor());
    root->setTintColor(UIColor::greenColor());
    EXPECT_EQ(*leaf->tintColor(), *UIColor::greenColor());
    leaf->setTintColor(UIColor::yellowColor());
    EXPECT_EQ(*leaf->tintColor(), *UIColor::yellowColor());
    EXPECT_EQ(*middle->tintColor(), *UIColor::greenColor());
    // Null clears the leaf's own colour, so it inherits again. It is detached from the green root
    // before the check, which is why the default comes back and not green.
    leaf->setTintColor(nullptr);
    leaf->removeFromSuperview();
    EXPECT_EQ(*leaf->tintColor(), *UIColor::systemBlueColor());
}

TEST_F(ViewTest, SubviewsStayBackToFrontAndMoveBetweenParents) {
    auto a = makeView<UIView>(), b = makeView<UIView>();
    auto one = makeView<UIView>(), two = makeView<UIView>();
    a->addSubview(one);
    a->addSubview(two);
    a->addSubview(one); // again: to the front
    ASSERT_EQ(a->subviews().size(), 2u);
    EXPECT_EQ(a->subviews()[0], two);
    EXPECT_EQ(a->subviews()[1], one);
    b->addSubview(two);
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(two->superview(), b);
    // `b` is now the parent of `two`; putting it beneath its own child would close a loop.
    EXPECT_THROW(two->addSubview(b), objc::NSException);
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndClosedViews) {
    auto w = window();
    auto panel = makeView<UIView>(CGRectMake(10, 10, 200, 200));
    auto button = makeView<UIView>(CGRectMake(10, 10, 50, 50));
    auto cover = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    panel->setAccessibilityIdentifier("panel");
    button->setAccessibilityIdentifier("button");
    cover->setAccessibilityIdentifier("cover");
    w->addSubview(panel);
    panel->addSubview(button);
    panel->addSubview(cover);
    // In the window the button covers 20 to 70 and the cover 10 to 110 on both axes, so the point
    // lies in both; the cover, added last, is in front.
    CGPoint onButton{30, 30};
    struct Case {
        const char* name;
        void (*change)(UIView& cover);
        const char* hit;
    } cases[] = {
        {"plain", [](UIView&) {}, "cover"},
        {"hidden", [](UIView& v) { v.setHidden(true); }, "button"},
        {"alpha 0.009", [](UIView& v) { v.setAlpha(0.009); }, "button"},
        {"alpha 0.01", [](UIView& v) { v.setAlpha(0.01); }, "cover"},
        {"no interaction", [](UIView& v) { v.setUserInteractionEnabled(false); }, "button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cover is shared by the cases, so what an earlier one changed is undone first.
        cover->setHidden(false);
        cover->setAlpha(1);
        cover->setUserInteractionEnabled(true);
        c.change(*cover);
        auto hit = UIKitControl::hitTest(onButton);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->accessibilityIdentifier(), c.hit);
    }
    // Outside its parent a child is out of reach, and a point on the far edge is outside.
    auto stray = makeView<UIView>(CGRectMake(300, 0, 50, 50));
    panel->addSubview(stray);
    EXPECT_EQ(UIKitControl::hitTest({320, 20}), nullptr);
    // The panel covers x from 10 up to but not including 210, so the window behind it answers.
    EXPECT_EQ(UIKitControl::hitTest({210, 100}), w);
}

TEST_F(ViewTest, HitTestingFollowsATurnedWindow) {
    auto w = window();
    auto corner = makeView<UIView>(CGRectMake(0, 0, 40, 40));
    w->addSubview(corner);
    // With the bounds and centre set below, a local point (x, y) lands on the screen at (444 − y,
    // x). So (440, 5) is local (5, 4), inside the corner; (5, 5) is local (5, 439), on the bare
    // window; (450, 5) has local y = −6, outside.
    w->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    w->setBounds(CGRectMake(0, 0, 568, 568));
    w->setCenter({160, 284});
    // The window's top left corner is now on the screen's right, at x = 160 + 284.
    EXPECT_EQ(UIKitControl::hitTest({440, 5}), corner);
    EXPECT_EQ(UIKitControl::hitTest({5, 5}), w);
    EXPECT_EQ(UIKitControl::hitTest({450, 5}), nullptr);
}

TEST_F(ViewTest, AScrollViewsOffsetShiftsItsContent) {
    auto w = window();
    auto strip = makeView<UIScrollView>(CGRectMake(0, 150, 300, 60));
    auto second = makeView<UIView>(CGRectMake(315, 7.5, 45, 45));
    strip->addSubview(second);
    strip->setContentSize({600, 60});
    w->addSubview(strip);
    EXPECT_EQ(UIKitControl::hitTest({310, 180}), w); // beyond the strip's width
    // Content x 315 to 360 now shows at 15 to 60. The centre is (337.5 − 300, 150 + 30), that is
    // (37.5, 180).
    strip->setContentOffset({300, 0});
    EXPECT_EQ(UIKitControl::hitTest({30, 180}), second);
    EXPECT_EQ(UIKitControl::screenCenter(*second), CGPointMake(37.5, 180));
    EXPECT_EQ(strip->contentOffset(), CGPointMake(300, 0));
}

TEST_F(ViewTest, ButtonsFallBackToTheNormalStatesTitleAndColour) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
    EXPECT_EQ(*button->currentTitleColor(), *UIColor::whiteColor());
    button->setTitle("Activate battery saving mode", UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    button->setTitle("Pressed", UIControlStateHighlighted);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Pressed");
    // No colour was given for the highlighted state, so the normal one applies: title and colour
    // fall back separately.
    EXPECT_EQ(*button->currentTitleColor(), *UIColor::blackColor());
    button->setHighlighted(false);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Activate battery saving mode");
    button->setTitle(std::nullopt, UIControlStateNormal);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), std::nullopt);
}

TEST_F(ViewTest, WindowsAreListedByLevelAndLeaveWhenReleased) {
    auto normal = window();
    auto alert = makeView<UIWindow>(CGRectMake(0, 0, 320, 568));
    alert->setWindowLevel(UIWindowLevelStatusBar + 100);
    alert->makeKeyAndVisible();
    // Made after the alert but at a lower level, so it sorts ahead of the alert and behind the
    // older `normal`.
    auto other = window();
    auto visible = UIKitControl::visibleWindows();
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0], normal);
    EXPECT_EQ(visible[1], other);
    EXPECT_EQ(visible[2], alert);
    EXPECT_TRUE(other->isKeyWindow());
    alert->setHidden(true);
    EXPECT_EQ(UIKitControl::visibleWindows().size(), 2u);
    EXPECT_EQ(UIKitControl::allWindows().size(), 3u);
    // The list is emptied too, so that the resets below drop the last handles the test holds on
    // these windows.
    visible.clear();
    other.reset();
    alert.reset();
    EXPECT_EQ(UIKitControl::allWindows().size(), 1u);
    // The key window went away with `other`, and `normal` is not promoted in its place.
    EXPECT_EQ(UIWindow::keyWindow(), nullptr);
}

TEST_F(ViewTest, SettingTextDropsEarlierAttributes) {
    auto label = makeView<UILabel>();
    label->setText("Cycles: 12");
    auto bold = objc::make<NSMutableAttributedString>("NSMutableAttributedString");
    bold->initWithString(label->text());
    bold->setAttributes({{NSFontAttributeName, UIFont::boldSystemFontOfSize(12)}},
                        rangeOfString(label->text(), "Cycles:"));
    label->setAttributedText(bold);
    ASSERT_EQ(label->boldRanges().size(), 1u);
    EXPECT_EQ(label->boldRanges()[0], NSMakeRange(0, 7));
    EXPECT_EQ(label->text(), "Cycles: 12");
    // Changing the source afterwards changes nothing: the label keeps a copy.
    bold->setAttributes({}, NSMakeRange(0, 10));
    EXPECT_EQ(label->boldRanges().size(), 1u);
    label->setText("Cycles: 13");
    EXPECT_TRUE(label->boldRanges().empty());
    EXPECT_EQ(label->attributedText(), nullptr);
}

TEST_F(ViewTest, AttributeRangesCountUTF16Units) {
    std::string text = "Temperature: 30 °C 🔋 Wear Level:";
    // The degree sign is one unit and the battery emoji two, a surrogate pair. Counting UTF-8
    // bytes would give 36, and put "Wear Level:" at 25 instead of 22.
    EXPECT_EQ(utf16Length(text), 33u);
    EXPECT_EQ(rangeOfString(text, "Wear Level:"), NSMakeRange(22, 11));
    EXPECT_EQ(rangeOfString(text, "absent").location, NSNotFound);
    auto string = objc::make<NSMutableAttributedString>("NSMutableAttributedString");
    string->initWithString(text);
    string->setAttributes({{NSFontAttributeName, UIFont::boldSystemFontOfSize(11)}},
                          NSMakeRange(0, 12));
    string->setAttributes({{NSFontAttributeName, UIFont::boldSystemFontOfSize(11)}},
                          NSMakeRange(22, 11));
    // Clearing 5 to 7 splits the first bold run. Stretches without attributes count as runs too:
    // 0–5 bold, 5–7 plain, 7–12 bold, 12–22 plain, 22–33 bold.
    string->setAttributes({}, NSMakeRange(5, 2));
    ASSERT_EQ(string->runs().size(), 5u);
    EXPECT_EQ(string->runs()[1].range, NSMakeRange(5, 2));
    EXPECT_EQ(string->runs()[4].range, NSMakeRange(22, 11));
    EXPECT_THROW(string->setAttributes({}, NSMakeRange(30, 4)), objc::NSException);
}

TEST_F(ViewTest, ImagesReadTheirSizeFromThePNGHeader) {
    namespace fs = std::filesystem;
    ScratchFolder root{"images"};
    fs::create_directories(root / "art");
    writePngHeader(root / "art/bolt.png", 20, 20);
    // 40 pixels at scale 2 are 20 points, the same as the plain file, so `size` cannot tell which
    // was read; `scale` and `hostPath` do.
    writePngHeader(root / "art/bolt@2x.png", 40, 40);
    writePngHeader(root / "art/plain.png", 30, 16);
    std::ofstream(root / "art" / "text.png") << "not an image";
    // Makes the scratch folder the device's root, so that "/art/bolt.png" is looked up inside it.
    platform::setUp(platform::Profile{}, root.string(), "com.apple.springboard");

    auto bolt = UIImage::imageWithContentsOfFile("/art/bolt.png");
    ASSERT_TRUE(bolt);
    EXPECT_EQ(bolt->size(), CGSizeMake(20, 20));
    EXPECT_EQ(bolt->scale(), 2);
    EXPECT_EQ(bolt->path(), "/art/bolt.png");
    EXPECT_EQ(bolt->hostPath(), (root / "art" / "bolt@2x.png").string());
    auto plain = UIImage::imageWithContentsOfFile("/art/plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), CGSizeMake(30, 16));
    auto glyph = plain->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(glyph->renderingMode(), UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(plain->renderingMode(), UIImageRenderingModeAutomatic);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/art/text.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/art/missing.png"), nullptr);
}

TEST_F(ViewTest, LayoutSubviewsIsSentThroughTheRuntime) {
    // Static, because a lambda converted to a function pointer cannot capture a local. The
    // separate reset lets a repeated run start from zero.
    static int replaced = 0;
    replaced = 0;
    objc::IMP original;
    // The replacement counts and does not call on to the original. The window is counted as well,
    // since it inherits the method from UIView.
    objc::MSHookMessageEx(objc::objc_getClass("UIView"), objc::sel_registerName("layoutSubviews"),
                          objc::IMP(+[](objc::Id, objc::SEL) { ++replaced; }), &original);
    auto w = window();
    auto child = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    w->addSubview(child);
    // Gives the pending layout its turn; the counts are read after it.
    wait(0);
    EXPECT_EQ(replaced, 2); // the window gained a child; the child joined a parent
    child->setBounds(CGRectMake(0, 0, 10, 10));
    wait(0);
    EXPECT_EQ(replaced, 2); // same size: no layout
    child->setFrame(CGRectMake(0, 0, 20, 10));
    wait(0);
    // One more call, not two: the child's new size lays out the child, not the window.
    EXPECT_EQ(replaced, 3);
}

TEST_F(ViewTest, ScreenAndOrientationComeFromTheDevice) {
    platform::Profile profile;
    profile.screenWidth = 568;
    profile.screenHeight = 320;
    boot(profile);
    expectRect(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 568, 320));
    UIScreen::mainScreen()->setBrightness(1.5);
    EXPECT_EQ(UIScreen::mainScreen()->brightness(), 1);
    objc::Id app = UIApplication::sharedApplication();
    EXPECT_EQ(objc::msgSend<long>(app, "statusBarOrientation"), 1);
    UIApplication::setInterfaceOrientation(3);
    EXPECT_EQ(objc::msgSend<long>(app, "activeInterfaceOrientation"), 3);
    // A new boot brings back the defaults, orientation 1 and brightness 0.5, whatever was set
    // before.
    boot(platform::Profile{});
    EXPECT_EQ(UIApplication::statusBarOrientation(), 1);
    EXPECT_EQ(UIScreen::mainScreen()->brightness(), 0.5);
}

TEST_F(ViewTest, ScreenScaleFollowsTheModel) {
    // The last entry begins like iPhone7,1, whose scale is 3, yet must get 2: the whole name has
    // to be compared, not its start.
    const std::pair<const char*, CGFloat> models[] = {
        {"iPhone6,2", 2}, {"iPhone7,2", 2}, {"iPhone7,1", 3},  {"iPhone8,2", 3},
        {"iPhone9,1", 2}, {"iPhone9,2", 3}, {"iPhone9,4", 3},  {"iPhone10,5", 3},
        {"iPod7,1", 2},   {"iPad5,3", 2},   {"iPhone7,10", 2},
    };
    for (const auto& [machine, scale] : models) {
        platform::Profile profile;
        profile.machine = machine;
        boot(profile);
        EXPECT_EQ(UIScreen::mainScreen()->scale(), scale) << machine;
        EXPECT_EQ(objc::msgSend<double>(UIScreen::mainScreen(), "scale"), scale) << machine;
    }
}

TEST_F(ViewTest, ChevronClassFollowsTheSystemVersion) {
    struct Case {
        const char* version;
        const char* present;
        const char* absent;
    } cases[] = {{"9.3.5", "SBChevronView", "SBUIChevronView"},
                 {"10.2", "SBUIChevronView", "SBChevronView"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        platform::Profile profile;
        profile.systemVersion = c.version;
        boot(profile);
        // Looked up after the boot, since the system version decides which of the two names is
        // registered.
        EXPECT_EQ(objc::objc_getClass(c.absent), nullptr);
        EXPECT_STREQ(ChevronView::systemClassName(), c.present);
        objc::Id chevron = objc::objc_getClass(c.present)->createInstance();
        objc::msgSend<objc::Id>(chevron, "initWithFrame:", CGRectMake(132, 10, 36, 10));
        objc::msgSend<void>(chevron, "setState:animated:", 1L, objc::YES);
        objc::msgSend<void>(chevron, "setColor:", objc::Id(UIColor::whiteColor()));
        auto typed = chevron.as<ChevronView>();
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->state(), 1);
        EXPECT_TRUE(objc::isKindOfClass(chevron, objc::objc_getClass("UIView")));
        ASSERT_TRUE(typed->color());
        EXPECT_EQ(*typed->color(), *UIColor::whiteColor());
    }
}

} // namespace
