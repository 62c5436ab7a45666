// The alert window: its layout in both size classes and appearances, its life from construction
// through showing and hiding to release, its runtime messages, rotation and live update.

#include "alert_fixture.h"
#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/frameworks/services/battery_saver.h"
#include "springboard/settings.h"
#include "springboard/tweak.h"
#include "testing/case_names.h"

#include <numbers>
#include <string_view>
#include <vector>

namespace {

// One device and the sizes the alert must take on it. The expected width and font size are stated
// beside the screen instead of being computed from it, because two models with the same screen can
// differ: at 320x568, iPhone6,2 expects 275 and 11 while iPhone7,2 expects 300 and 12.
struct SizeCase {
    const char* machine;
    double screenWidth, screenHeight;
    double width;          // the panel's, by size class
    std::int32_t fontSize; // the message's and the details'
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failing case would be reported as the raw bytes of the struct, so it must stay in the same
// namespace as SizeCase.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.machine << " " << c.screenWidth << "x" << c.screenHeight;
}

// The rows of the panel, top to bottom, hairlines between them.
const std::vector<std::vector<const char*>> rows = {
    {"alertIcon", "titleLabel", "messageLabel", "bolt"},
    {"powerSavingButton"},
    {"lineView"},
    {"lowBright", "brightnessSlider", "highBright"},
    {"lineView2"},
    {"flipSwitchScrollView"},
    {"lineView3"},
    {"currentAmps", "maxAmps", "designAmps", "temprature", "cycles", "wearLevel"},
    {"lineView4"},
    {"swiper"},
};

// Takes the outermost of the four edges and turns them back into an origin and a size. For spans
// 10 to 30 and 20 to 50 across, the result starts at 10 and is 40 wide.
CGRect unite(CGRect a, CGRect b) {
    const double minX = std::fmin(CGRectGetMinX(a), CGRectGetMinX(b));
    const double minY = std::fmin(CGRectGetMinY(a), CGRectGetMinY(b));
    return CGRectMake(minX, minY, std::fmax(CGRectGetMaxX(a), CGRectGetMaxX(b)) - minX,
                      std::fmax(CGRectGetMaxY(a), CGRectGetMaxY(b)) - minY);
}

// Touching edges count as inside, and there is no tolerance: a view whose bottom is exactly 250
// lies inside a panel 250 high, one that ends at 250.5 does not.
bool contains(CGRect outer, CGRect inner) {
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) &&
           CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
           CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

// Goes by the identifier's prefix, so a new hairline in `rows` has to stand in a row of its own
// and be named "lineView" plus a suffix. The size is tested first, which keeps row[0] from being
// read on an empty row.
bool isHairline(const std::vector<const char*>& row) {
    return row.size() == 1 && std::string_view(row[0]).starts_with("lineView");
}

// Joins the alert fixture to the size parameter. The helpers look the views up again on each call
// and keep no frames, which lets the same test measure the collapsed panel first and the open one
// afterwards.
class AlertLayout : public AlertTest, public ::testing::WithParamInterface<SizeCase> {
protected:
    // A frame is in the coordinates of the superview. The views named in `rows` are direct
    // children of the panel, so their frames can be compared with one another and with the panel's
    // bounds, even while the panel itself is scaled.
    CGRect frameOf(const char* identifier) { return view(identifier)->frame(); }

    // The smallest rectangle around a row's views.
    CGRect rowFrame(const std::vector<const char*>& row) {
        // Starts from the first view's own frame, not from an empty rectangle at the origin, which
        // would stretch each union to (0, 0). The loop then meets the first view a second time,
        // which changes nothing. The row must not be empty.
        CGRect all = frameOf(row[0]);
        for (const char* identifier : row)
            all = unite(all, frameOf(identifier));
        return all;
    }

    // Each row starts below the one above it; a hairline lies on the edge between its neighbours.
    void expectRowsStacked() {
        // Stops short at both ends so that each row visited has a neighbour above and below. The
        // header and the grabber strip are therefore checked as neighbours: the strip through
        // lineView4, the header through the button.
        for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
            const CGRect above = rowFrame(rows[i - 1]), row = rowFrame(rows[i]),
                         below = rowFrame(rows[i + 1]);
            // A hairline checks both of its sides, so a row that follows one needs no check of its
            // own. The second branch is left for two content rows with no hairline between them,
            // which in `rows` is the button under the header.
            if (isHairline(rows[i])) {
                EXPECT_GE(CGRectGetMinY(row), CGRectGetMaxY(above)) << rows[i][0];
                // The hairline may reach up to half a point into the row below: if that row starts
                // at 100, the line may end at 100.5. Towards the row above there is no such
                // allowance.
                EXPECT_LE(CGRectGetMaxY(row), CGRectGetMinY(below) + 0.5) << rows[i][0];
            } else if (!isHairline(rows[i - 1])) {
                EXPECT_GE(CGRectGetMinY(row), CGRectGetMaxY(above)) << rows[i][0];
            }
        }
    }

    void expectCentredAcross(const char* identifier, double width) {
        EXPECT_DOUBLE_EQ(CGRectGetMidX(frameOf(identifier)), width / 2) << identifier;
    }
};

// Measures the panel twice, and the order matters: first as built, collapsed and not yet shown,
// then after it has been shown and panned open. The checks from the open panel on rely on the
// details having taken their final places.
TEST_P(AlertLayout, FollowsTheScreenAndStacksItsRows) {
    const SizeCase& c = GetParam();
    boot(device(c.machine, c.screenWidth, c.screenHeight));
    build();
    const double W = c.width;
    // The shorter side is taken as the width whichever way the screen is reported, so 568x320 and
    // 320x568 both expect a window 320 wide and 568 high.
    const double portraitWidth = std::fmin(c.screenWidth, c.screenHeight);
    const double portraitHeight = std::fmax(c.screenWidth, c.screenHeight);
    auto window = alertWindow();
    expectRect(window->frame(), CGRectMake(0, 0, portraitWidth, portraitHeight), "window");
    // The panel is still enlarged for the zoom-in: its untransformed frame is the collapsed one,
    // centred on the screen.
    auto panel = view("alertView");
    // Bounds and centre are compared because a transform leaves them alone. Under the 1.1 scale
    // the frame of a panel 275 wide would read 302.5 by 275 and not 275 by 250.
    expectRect(panel->bounds(), CGRectMake(0, 0, W, 250), "alertView");
    EXPECT_EQ(panel->center(), CGPointMake(portraitWidth / 2, portraitHeight / 2));
    expectRect(frameOf("backdrop"), panel->bounds(), "backdrop");

    // Collapsed, the grabber strip closes the panel and every view shown lies inside it; the
    // details and their hairline wait below the toggles, unseen.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(frameOf("swiper")), 250);
    for (const auto& row : rows)
        for (const char* identifier : row) {
            const CGRect frame = frameOf(identifier);
            // A transparent view is excused from lying inside the panel, since the details may run
            // past the collapsed height of 250. It must still start no higher than lineView3, so
            // that it does not sit among the rows on show.
            if (view(identifier)->alpha() == 0) {
                EXPECT_GE(CGRectGetMinY(frame), CGRectGetMinY(frameOf("lineView3"))) << identifier;
                continue;
            }
            EXPECT_TRUE(contains(panel->bounds(), frame)) << identifier;
        }

    alert._showAlert();
    advance(0.2);
    // The pan goes to y 350, yet the panel is expected to end at a height of 320. It starts once
    // the 0.2 second zoom-in is over, and the 0.3 seconds after it let the opening settle before
    // anything is measured.
    UIKitControl::pan(view("swiper"), {CGPointMake(W / 2, 350)}, false);
    advance(0.3);
    // Open: the details show between the toggles and the strip, still inside the centred panel.
    expectRect(panel->bounds(), CGRectMake(0, 0, W, 320), "open alertView");
    EXPECT_EQ(panel->center(), CGPointMake(portraitWidth / 2, portraitHeight / 2));
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(frameOf("swiper")), 320);
    expectRowsStacked();
    for (const auto& row : rows)
        for (const char* identifier : row)
            EXPECT_GE(CGRectGetMinX(frameOf(identifier)), 0) << identifier;

    // Across: the full-width rows span the panel; the button, the slider and the grabber are
    // centred; the brightness icons mirror each other round the slider.
    for (const char* identifier :
         {"lineView", "lineView2", "flipSwitchScrollView", "lineView3", "lineView4", "swiper"}) {
        EXPECT_DOUBLE_EQ(CGRectGetMinX(frameOf(identifier)), 0) << identifier;
        EXPECT_DOUBLE_EQ(CGRectGetWidth(frameOf(identifier)), W) << identifier;
    }
    for (const char* identifier : {"powerSavingButton", "brightnessSlider"})
        expectCentredAcross(identifier, W);
    // The grabber sits on whole points: centred to half a point on an odd width.
    auto grabber = view("grabber");
    // On a panel 275 wide the middle is 137.5, and a grabber 36 wide would have to start at 119.5.
    // Starting at 119 or 120 instead puts its centre at 137 or 138, either of them half a point
    // off.
    EXPECT_NEAR(grabber->center().x, W / 2, 0.5);
    // The grabber's centre is measured inside the strip that holds it, hence the comparison with
    // half the strip's height and not with a position in the panel.
    EXPECT_DOUBLE_EQ(grabber->center().y, CGRectGetHeight(frameOf("swiper")) / 2);
    expectRect(grabber->bounds(), CGRectMake(0, 0, 36, 10), "grabber");
    const CGRect low = frameOf("lowBright"), high = frameOf("highBright"),
                 slider = frameOf("brightnessSlider");
    // The gap left of the low icon must equal the gap right of the high one. With the slider
    // centred, that is what makes the two icons mirror each other.
    EXPECT_DOUBLE_EQ(CGRectGetMinX(low), W - CGRectGetMaxX(high));
    EXPECT_DOUBLE_EQ(CGRectGetMidY(low), CGRectGetMidY(slider));
    EXPECT_DOUBLE_EQ(CGRectGetMidY(high), CGRectGetMidY(slider));
    EXPECT_LE(CGRectGetMaxX(low), CGRectGetMinX(slider));
    EXPECT_GE(CGRectGetMinX(high), CGRectGetMaxX(slider));

    // The header: the texts right of the icon, one under the other; the bolt level with the icon
    // at the far side.
    const CGRect icon = frameOf("alertIcon"), title = frameOf("titleLabel"),
                 message = frameOf("messageLabel"), bolt = frameOf("bolt");
    EXPECT_GE(CGRectGetMinX(title), CGRectGetMaxX(icon));
    EXPECT_DOUBLE_EQ(CGRectGetMinX(message), CGRectGetMinX(title));
    EXPECT_DOUBLE_EQ(CGRectGetMinY(message), CGRectGetMaxY(title));
    EXPECT_DOUBLE_EQ(CGRectGetMidY(bolt), CGRectGetMidY(icon));
    EXPECT_GT(CGRectGetMinX(bolt), W / 2);
    // The bolt may come no closer to the right edge than the icon's inset from the left edge. It
    // is a limit and not an equality, so the bolt may sit further in.
    EXPECT_LE(CGRectGetMaxX(bolt), W - CGRectGetMinX(icon));

    // The details: two columns of three rows that meet without overlapping, the left one at the
    // brightness icon's inset.
    const std::vector<const char*> left = {"currentAmps", "maxAmps", "designAmps"},
                                   right = {"temprature", "cycles", "wearLevel"};
    // The right column is tied to the left one row by row, by its tops and by the shared edge.
    // Only the left column then needs checking for rows that follow without a gap, and its first
    // row has none above it, hence the test on i.
    for (std::size_t i = 0; i < left.size(); ++i) {
        const CGRect l = frameOf(left[i]), r = frameOf(right[i]);
        EXPECT_DOUBLE_EQ(CGRectGetMinX(l), CGRectGetMinX(low)) << left[i];
        EXPECT_DOUBLE_EQ(CGRectGetMinX(r), CGRectGetMaxX(l)) << right[i];
        EXPECT_DOUBLE_EQ(CGRectGetMinY(r), CGRectGetMinY(l)) << right[i];
        if (i > 0) {
            EXPECT_DOUBLE_EQ(CGRectGetMinY(l), CGRectGetMaxY(frameOf(left[i - 1])));
        }
    }

    // Every text has room for a line of its type.
    for (const char* label : {"titleLabel", "messageLabel", "currentAmps", "maxAmps", "designAmps",
                              "temprature", "cycles", "wearLevel"})
        EXPECT_GE(CGRectGetHeight(frameOf(label)), view<UILabel>(label)->font()->pointSize())
            << label;
    EXPECT_GE(CGRectGetHeight(frameOf("powerSavingButton")),
              view<UIButton>("powerSavingButton")->titleLabel()->font()->pointSize());
    // The sizes hang on the message's: with 11 the title is 13 and the button's caption 15, with
    // 12 they are 14 and 16.
    EXPECT_EQ(view<UILabel>("titleLabel")->font()->pointSize(), c.fontSize + 2);
    EXPECT_TRUE(view<UILabel>("titleLabel")->font()->isBold());
    EXPECT_EQ(view<UILabel>("messageLabel")->font()->pointSize(), c.fontSize);
    EXPECT_EQ(view<UILabel>("cycles")->font()->pointSize(), c.fontSize);
    EXPECT_EQ(view<UIButton>("powerSavingButton")->titleLabel()->font()->pointSize(),
              c.fontSize + 4);
}

// The cases separate the model from the screen. The same 320x568 appears with both panel widths,
// and iPhone7,2 keeps 300 on two different screens, so a layout that chose its width from the
// screen size would fail here.
INSTANTIATE_TEST_SUITE_P(Alert, AlertLayout,
                         ::testing::Values(SizeCase{"iPhone6,2", 320, 568, 275, 11},
                                           // Reported in landscape: the portrait size is taken.
                                           SizeCase{"iPhone6,2", 568, 320, 275, 11},
                                           SizeCase{"iPhone7,2", 320, 568, 300, 12},
                                           SizeCase{"iPhone7,2", 568, 320, 300, 12},
                                           SizeCase{"iPhone7,2", 375, 667, 300, 12},
                                           // The model list is matched whole and
                                           // case-sensitively.
                                           SizeCase{"iphone6,2", 375, 667, 300, 12},
                                           SizeCase{"iPod7,1", 320, 568, 275, 11}),
                         [](const auto& info) {
                             // GoogleTest wants names that are unique within the suite and made of
                             // letters, digits and underscores. Model names contain a comma and
                             // repeat from case to case, so the name is built from model and
                             // screen together and passed through caseName.
                             const SizeCase& c = info.param;
                             return caseName(c.machine, " ", c.screenWidth, "x", c.screenHeight);
                         });

// Pins the state that the zoom-in starts from: the window hidden and at alpha 0, the panel and the
// dimming layer both at scale 1.1. Nothing here calls _showAlert, so construction alone must leave
// it all in place.
TEST_F(AlertTest, BuiltHiddenTransparentAndEnlarged) {
    boot();
    build();
    auto window = alertWindow();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->alpha(), 0);
    EXPECT_EQ(window->windowLevel(), 1100);
    EXPECT_EQ(rgba(window->backgroundColor()), (RGBA{0, 0, 0, 0}));
    EXPECT_TRUE(window->isUserInteractionEnabled());

    // Stacking, back to front.
    std::vector<std::string> windowChildren, panelChildren;
    // UIKit draws later subviews over earlier ones, so the lists compare the order as well as the
    // contents. A view added to the panel has to be entered here at its place. The grabber is
    // absent because it is not a direct child of the panel.
    for (const auto& child : window->subviews())
        windowChildren.push_back(child->accessibilityIdentifier());
    for (const auto& child : view("alertView")->subviews())
        panelChildren.push_back(child->accessibilityIdentifier());
    EXPECT_EQ(windowChildren, (std::vector<std::string>{"backgroundView", "alertView"}));
    EXPECT_EQ(panelChildren,
              (std::vector<std::string>{"backdrop",     "alertIcon",   "titleLabel",
                                        "messageLabel", "bolt",        "powerSavingButton",
                                        "lineView",     "lowBright",   "brightnessSlider",
                                        "highBright",   "lineView2",   "flipSwitchScrollView",
                                        "lineView3",    "currentAmps", "maxAmps",
                                        "designAmps",   "temprature",  "cycles",
                                        "wearLevel",    "lineView4",   "swiper"}));

    auto dimming = view("backgroundView");
    // Twice the 320x568 screen each way around the same centre. Unscaled, the layer reaches from
    // -160 to 480 across and from -284 to 852 down, well past each edge of the window.
    expectRect(dimming->bounds(), CGRectMake(0, 0, 640, 1136), "dimming");
    EXPECT_EQ(dimming->center(), CGPointMake(160, 284));
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.35);
    EXPECT_EQ(rgba(dimming->backgroundColor()), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(dimming->autoresizingMask(), 63u);
    expectTransform(dimming->transform(), CGAffineTransformMakeScale(1.1, 1.1), "dimming");

    auto panel = view("alertView");
    EXPECT_EQ(panel->center(), CGPointMake(160, 284));
    // The UIKit bits 1, 4, 8 and 32, the four flexible margins without width or height. When the
    // window's bounds change, the panel keeps its size and the margins take up the difference,
    // which keeps it centred. The dimming layer's 63 adds the flexible width and height.
    EXPECT_EQ(panel->autoresizingMask(), 45u);
    EXPECT_EQ(panel->cornerRadius(), 20);
    EXPECT_TRUE(panel->clipsToBounds());
    EXPECT_EQ(rgba(panel->backgroundColor()), (RGBA{0, 0, 0, 0}));
    expectTransform(panel->transform(), CGAffineTransformMakeScale(1.1, 1.1), "panel");

    for (const char* row :
         {"currentAmps", "maxAmps", "designAmps", "temprature", "cycles", "wearLevel", "lineView4"})
        EXPECT_EQ(view(row)->alpha(), 0) << row;
    EXPECT_EQ(view<UILabel>("titleLabel")->text(), "Low Battery");
    EXPECT_EQ(view<UILabel>("messageLabel")->text(), "20% of battery remaining");
    EXPECT_EQ(view<UILabel>("wearLevel")->text(), "Wear Level: 1%");
    // One bold range covering the caption with its colon: "Wear Level:" is 11 characters long, and
    // the figure after it stays in the regular weight.
    EXPECT_EQ(view<UILabel>("wearLevel")->boldRanges(), (std::vector<NSRange>{{0, 11}}));
}

// What one appearance must look like. `text` serves for more than the labels: the hairlines, the
// button's title, the tint of the brightness icons and the grabber are all compared with it, and
// they differ in their alpha alone.
struct AppearanceCase {
    bool dark;
    long backdropStyle;
    RGBA text;
    double separatorAlpha;
    RGBA buttonBackground;
    double iconAlpha, grabberAlpha;
};

TEST_F(AlertTest, BothAppearances) {
    // The greys behind the button, about 0.749 and 0.769. The divisor is written 255.0 because an
    // integer division would give 0 for both.
    const double light = 191 / 255.0, dark = 196 / 255.0;
    const std::vector<AppearanceCase> cases = {
        {true, 2030, {1, 1, 1, 1}, 0.25, {dark, dark, dark, 0.5}, 1.0, 0.5},
        {false, 2010, {0, 0, 0, 1}, 0.4, {light, light, light, 0.5}, 0.85, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        // Boots and builds afresh for each case because the appearance is settled at construction:
        // an updateData that carries another darkMode leaves the colours as they were.
        boot();
        build({{"darkMode", c.dark}});
        EXPECT_EQ(view<_UIBackdropView>("backdrop")->style(), c.backdropStyle);
        for (const char* label : {"titleLabel", "messageLabel", "currentAmps", "wearLevel"})
            EXPECT_EQ(rgba(view<UILabel>(label)->textColor()), c.text) << label;
        for (const char* line : {"lineView", "lineView2", "lineView3"}) {
            EXPECT_EQ(rgba(view(line)->backgroundColor()), c.text) << line;
            EXPECT_DOUBLE_EQ(view(line)->alpha(), c.separatorAlpha) << line;
        }
        // The fourth hairline is checked for its colour alone. It belongs to the hidden details
        // and has alpha 0 until the panel is opened, so the separators' alpha would not match.
        EXPECT_EQ(rgba(view("lineView4")->backgroundColor()), c.text);
        auto button = view<UIButton>("powerSavingButton");
        EXPECT_EQ(rgba(button->backgroundColor()), c.buttonBackground);
        EXPECT_EQ(rgba(button->titleColorForState(UIControlStateNormal)), c.text);
        EXPECT_EQ(button->cornerRadius(), 5);
        EXPECT_TRUE(button->clipsToBounds());
        for (const char* icon : {"lowBright", "highBright"}) {
            EXPECT_EQ(rgba(view(icon)->tintColor()), c.text) << icon;
            EXPECT_DOUBLE_EQ(view(icon)->alpha(), c.iconAlpha) << icon;
        }
        auto grabber = view<ChevronView>("grabber");
        EXPECT_DOUBLE_EQ(grabber->alpha(), c.grabberAlpha);
        EXPECT_EQ(rgba(grabber->color()), c.text);
    }
}

// Runs all four combinations to show that the two inputs do not mix: charging decides whether the
// bolt is visible, low power mode decides its tint and the button's title.
TEST_F(AlertTest, BoltShowsChargingAndIsTintedByLowPowerMode) {
    struct Case {
        bool charging;
        int lowPowerMode;
        RGBA tint;
    };
    for (const Case& c : std::vector<Case>{{true, 0, {0, 1, 0, 1}},
                                           {false, 0, {0, 1, 0, 1}},
                                           {true, 1, {1, 1, 0, 1}},
                                           {false, 1, {1, 1, 0, 1}}}) {
        boot();
        // The mode has to be set before build, since the tint and the title are read straight
        // after construction with no update in between.
        frameworks::BatterySaverControl::setMode(c.lowPowerMode);
        build({{"isCharging", c.charging}});
        auto bolt = view<UIImageView>("bolt");
        EXPECT_EQ(bolt->isHidden(), !c.charging);
        // The tint is expected on a hidden bolt as well. A later updateData can reveal the bolt,
        // and it should then already have the right colour.
        EXPECT_EQ(rgba(bolt->ownTintColor()), c.tint);
        EXPECT_EQ(view<UIButton>("powerSavingButton")->titleForState(UIControlStateNormal),
                  c.lowPowerMode ? "Deactivate battery saving mode"
                                 : "Activate battery saving mode");
    }
}

TEST_F(AlertTest, GrabberIsTheSystemsChevronTurnedOver) {
    for (const char* version : {"9.3.5", "10.2"}) {
        boot(device("iPhone6,2", 320, 568, version));
        build();
        auto grabber = view<ChevronView>("grabber");
        ASSERT_TRUE(grabber);
        // Compares the name of the object's actual class, because the C++ type ChevronView is the
        // same on both systems while the Objective-C class behind it changes between 9.3.5 and
        // 10.2.
        EXPECT_STREQ(objc::class_getName(grabber->isa()),
                     std::string(version) == "10.2" ? "SBUIChevronView" : "SBChevronView");
        EXPECT_EQ(grabber->state(), 0);
        EXPECT_FALSE(grabber->isUserInteractionEnabled());
        expectTransform(grabber->transform(), CGAffineTransformMakeRotation(std::numbers::pi));
    }
    // A system without the chevron class has no grabber; the strip still works.
    platform::Profile lacking;
    lacking.lacking = {"SBChevronView"};
    boot(lacking);
    build();
    EXPECT_FALSE(alertWindow()->viewWithAccessibilityIdentifier("grabber"));
    EXPECT_TRUE(alertWindow()->viewWithAccessibilityIdentifier("swiper"));
}

// ---- Life.

TEST_F(AlertTest, ShowZoomsAndFadesIn) {
    boot();
    build();
    alert._showAlert();
    auto window = alertWindow();
    EXPECT_FALSE(window->isHidden());
    // The model value is final as soon as the message returns, while the presentation value is
    // what has reached the screen. The checks at 0.1 and 0.2 seconds therefore read the
    // presentation side: partly faded in, then fully there.
    EXPECT_EQ(window->alpha(), 1);
    advance(0.1);
    EXPECT_GT(window->presentationAlpha(), 0);
    EXPECT_LT(window->presentationAlpha(), 1);
    advance(0.1);
    EXPECT_EQ(window->presentationAlpha(), 1);
    expectTransform(view("alertView")->presentationTransform(), CGAffineTransformIdentity);
    expectTransform(view("backgroundView")->presentationTransform(), CGAffineTransformIdentity);
}

TEST_F(AlertTest, HideFadesOutThenEmptiesTheWindowAndCallsTheCompletion) {
    boot();
    build();
    int calls = 0;
    alert.setCompletion([&] { ++calls; });
    alert._showAlert();
    advance(0.2);
    alert._hideAlert();
    advance(0.1);
    // Halfway through the 0.2 second fade nothing has been taken down yet. The completion and the
    // removal of the two subviews belong to the end of the fade, not to the call of _hideAlert.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(alertWindow()->subviews().size(), 2u);
    advance(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(alertWindow()->isHidden());
    EXPECT_TRUE(alertWindow()->subviews().empty());
}

TEST_F(AlertTest, HidingTwiceCallsTheCompletionForEachHide) {
    boot();
    build();
    std::vector<std::int64_t> calls;
    // Records the queue's time instead of just counting, so that the distance between the two
    // reports can be checked as well.
    alert.setCompletion([&] { calls.push_back(platform::MainQueue::shared().now()); });
    alert._showAlert();
    advance(0.2);
    alert._hideAlert();
    advance(0.05);
    // The second fade interrupts the first, whose end runs at once, not finished.
    alert._hideAlert();
    // Runs what is already due without moving the clock on, so the one call counted next can come
    // only from the interrupted fade.
    advance(0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(alertWindow()->isHidden());
    advance(0.2);
    ASSERT_EQ(calls.size(), 2u);
    // Counted in nanoseconds. If the first hide is at 0, the second comes at 50 ms and brings the
    // first report with it. The second fade then runs its full 200 ms and reports at 250 ms.
    EXPECT_EQ(calls[1] - calls[0], 200'000'000);
    EXPECT_TRUE(alertWindow()->subviews().empty());
}

TEST_F(AlertTest, HideBeforeShowAndWithoutCompletion) {
    boot();
    build();
    alert._hideAlert();
    advance(0.2);
    EXPECT_TRUE(alertWindow()->isHidden());
    EXPECT_TRUE(alertWindow()->subviews().empty());
    int calls = 0;
    build();
    alert.setCompletion([&] { ++calls; });
    alert.setCompletion([&] { calls += 10; });
    alert._hideAlert();
    advance(0.2);
    // The second setCompletion replaces the first. Had both been kept the count would be 11, and
    // had the first one won it would be 1.
    EXPECT_EQ(calls, 10);
}

TEST_F(AlertTest, TheOwnerMayLetGoInsideTheCompletion) {
    boot();
    build();
    // The test watches the object, its window and its panel through weak references. A strong one
    // held here would itself keep them alive, and the checks that they are gone could not pass.
    objc::WeakId watched = alert;
    std::weak_ptr<UIWindow> window = alertWindow();
    std::weak_ptr<UIView> panel = view("alertView");
    // Drops the fixture's own reference while the completion is still running, so the object must
    // survive until its own code has returned.
    alert.setCompletion([this] { alert = OrletAlert(); });
    alert._showAlert();
    alert._hideAlert();
    advance(0.1);
    EXPECT_TRUE(watched.lock()) << "the fade's blocks keep the object until they have run";
    advance(0.1);
    EXPECT_FALSE(alert);
    // Nothing else keeps the object, its window or its views.
    EXPECT_FALSE(watched.lock());
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(panel.expired());
    EXPECT_TRUE(UIKitControl::visibleWindows().empty() ||
                UIKitControl::visibleWindows().back()->windowLevel() < 1100);
}

// Drives the alert through selectors alone, as a caller that knows nothing of the C++ class would.
// Argument types have to match the methods exactly, hence the long literals, the boxed record and
// the wrapped block.
TEST_F(AlertTest, ThePresenterReachesItByMessage) {
    boot();
    objc::Class cls = OrletAlert::registerClass();
    // Registering again must hand back the same class, so callers may ask for it without checking
    // whether it exists.
    EXPECT_EQ(OrletAlert::registerClass(), cls);
    EXPECT_EQ(objc::class_getSuperclass(cls), objc::objc_getClass("NSObject"));
    objc::Id object = objc::msgSend<objc::Id>(objc::Id(cls), "new");
    objc::Id built = objc::msgSend<objc::Id>(
        object, "initWithData:andOrientation:", foundation::box(record()), 3L);
    ASSERT_TRUE(built == object);
    alert = built;
    int calls = 0;
    objc::msgSend<void>(built, "setCompletion:", objc::Block<void()>([&] { ++calls; }));
    objc::msgSend<void>(built, "_showAlert");
    EXPECT_FALSE(alertWindow()->isHidden());
    objc::msgSend<void>(built, "adjustViewForOrientation:animated:", 1L, objc::NO);
    // The alert was built with orientation 3, which makes its bounds 568 wide. Reading 320 here
    // shows that the message turned it back.
    EXPECT_EQ(alertWindow()->bounds().size.width, 320);
    objc::msgSend<void>(built, "updateData:", foundation::box(record({{"alertTitle", "Full"}})));
    EXPECT_EQ(view<UILabel>("titleLabel")->text(), "Full");
    objc::msgSend<void>(built, "_hideAlert");
    advance(0.2);
    EXPECT_EQ(calls, 1);
    for (const char* selector : {"powerSavingMode", "adjustBrightness:", "swipeGesture:",
                                 "buttonTouchesBegan:", "buttonTouchesCanceled:"})
        EXPECT_TRUE(objc::class_respondsToSelector(cls, objc::sel_registerName(selector)))
            << selector;
}

TEST_F(AlertTest, MessagesBeforeInitOrWithArgumentsOfAnotherClassDoNothing) {
    boot();
    UIScreen::mainScreen()->setBrightness(0.5);
    // A string stands in for the control or gesture that these handlers expect as their sender.
    const objc::Id notAControl = foundation::CFSTR("slider");
    // Made but never initialised: it has no window to show, hide or turn.
    objc::Id bare = objc::msgSend<objc::Id>(objc::Id(OrletAlert::registerClass()), "new");
    for (const char* selector : {"_showAlert", "_hideAlert", "powerSavingMode"})
        EXPECT_NO_THROW(objc::msgSend<void>(bare, selector)) << selector;
    EXPECT_NO_THROW(objc::msgSend<void>(bare, "adjustViewForOrientation:animated:", 3L, objc::YES));
    EXPECT_NO_THROW(objc::msgSend<void>(bare, "updateData:", foundation::box(record())));
    // Gives an animation that was started by mistake time to run before the check that no window
    // has appeared.
    advance(0.5);
    EXPECT_FALSE(alertWindow());
    bare = objc::Id();

    build();
    for (const char* selector :
         {"adjustBrightness:", "swipeGesture:", "buttonTouchesBegan:", "buttonTouchesCanceled:"})
        EXPECT_NO_THROW(objc::msgSend<void>(alert, selector, notAControl)) << selector;
    // Surviving the message is not enough: the brightness must still be the 0.5 set above and the
    // panel still at its collapsed 250, so the handlers had no effect either.
    EXPECT_DOUBLE_EQ(UIScreen::mainScreen()->brightness(), 0.5);
    EXPECT_EQ(view("alertView")->bounds().size.height, 250);
}

TEST_F(AlertTest, ItsClassAndTheLabelCategoryArePartOfThePlugIn) {
    // Loaded with the image, as the plug-in loads them: neither a hook nor a class made later.
    boot();
    EXPECT_TRUE(objc::Runtime::shared().changes().empty());
    EXPECT_TRUE(objc::Runtime::shared().classesCreatedAtRunTime().empty());
    for (const char* selector : {"boldRange:", "boldSubstring:"})
        EXPECT_TRUE(objc::class_respondsToSelector(objc::objc_getClass("UILabel"),
                                                   objc::sel_registerName(selector)))
            << selector;
}

TEST_F(AlertTest, ALateSecondCompletionLeavesTheNextAlertAlone) {
    // The real window with the real presenter: a tap, then a button, then a new alert at once.
    boot();
    // What another case left in the presenter's state is not this one's.
    orlet::state.orletAlert = Id();
    orlet::state.active = false;
    loadSettings();
    const objc::Class alertClass = objc::objc_getClass(OrletAlert::className);
    showAlert();
    // Kept as a strong reference until the second alert has been compared with it. If the first
    // object were freed, a new one could be given the same address and the two would look equal.
    Id first = orlet::state.orletAlert;
    ASSERT_TRUE(objc::isKindOfClass(first, alertClass));
    // The tap starts one hide, and removeAlert 0.05 seconds later starts another on the same
    // window. The interrupted fade reports at once and the second one 0.2 seconds later, by which
    // time the next alert is on screen.
    UIKitControl::tap(view("swiper"));
    advance(0.05);
    removeAlert();
    advance(0);
    EXPECT_FALSE(orlet::state.orletAlert) << "the first report clears the state";
    EXPECT_FALSE(orlet::state.active);
    showAlert();
    Id second = orlet::state.orletAlert;
    ASSERT_TRUE(objc::isKindOfClass(second, alertClass));
    EXPECT_FALSE(second == first);
    advance(0.2);
    EXPECT_TRUE(orlet::state.orletAlert == second)
        << "the first window's late report changes nothing";
    EXPECT_TRUE(orlet::state.active);
    auto window = alertWindow(); // the second's, shown last
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->subviews().size(), 2u);
    first = Id();
    // The ordinary path to finish with: a single hide, whose one report is for the current alert
    // and so does clear the state.
    removeAlert();
    advance(0.2);
    EXPECT_FALSE(orlet::state.orletAlert);
    EXPECT_FALSE(orlet::state.active);
}

// ---- Rotation and live update.

struct RotationCase {
    long orientation;
    double angle;
    double boundsWidth;
};

TEST_F(AlertTest, RotationTurnsTheWindowAndWidensItsBounds) {
    boot();
    const double pi = std::numbers::pi;
    // The last two rows are values outside 1 to 4. They must behave like orientation 1, with no
    // turn and the portrait width.
    const std::vector<RotationCase> cases = {
        {3, pi / 2, 568}, {4, -pi / 2, 568}, {2, pi, 320}, {1, 0, 320}, {0, 0, 320}, {7, 0, 320},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.orientation);
        build({}, c.orientation);
        auto window = alertWindow();
        expectTransform(window->transform(), CGAffineTransformMakeRotation(c.angle));
        expectRect(window->bounds(), CGRectMake(0, 0, c.boundsWidth, 568));
        // The window's centre is in screen coordinates and does not move, while its children are
        // placed in its own bounds. Turned sideways those bounds are 568 square, so the children's
        // centre goes from (160, 284) to (284, 284).
        EXPECT_EQ(window->center(), CGPointMake(160, 284));
        // The panel stays centred, the dimming layer still covers the window.
        EXPECT_EQ(view("alertView")->center(), CGPointMake(c.boundsWidth / 2, 284));
        EXPECT_EQ(view("backgroundView")->center(), CGPointMake(c.boundsWidth / 2, 284));
    }
}

TEST_F(AlertTest, AnimatedRotationsAndBack) {
    boot();
    build();
    alert._showAlert();
    advance(0.2);
    auto window = alertWindow();
    // Goes through upside down, unknown and landscape values and ends on 1. Each turn must set its
    // own angle and width rather than add to the one before, or the identity transform expected
    // afterwards would not come out.
    for (long orientation : {3L, 2L, 0L, 7L, 4L, 1L}) {
        alert.adjustViewForOrientation(orientation, true);
        advance(0.5);
    }
    expectTransform(window->presentationTransform(), CGAffineTransformIdentity);
    expectRect(window->bounds(), CGRectMake(0, 0, 320, 568));

    alert.adjustViewForOrientation(3, true);
    // The model is the landscape one at once; the screen gets there over half a second.
    expectRect(window->bounds(), CGRectMake(0, 0, 568, 568));
    advance(0.25);
    EXPECT_GT(window->presentationBounds().size.width, 320);
    EXPECT_LT(window->presentationBounds().size.width, 568);
    // A rotation back while the first is under way starts from where the screen has got to.
    const double reached = window->presentationBounds().size.width;
    alert.adjustViewForOrientation(1, true);
    advance(0.01);
    // If the turn back began from the landscape model, the width would jump to 568 first. Staying
    // at or below the width already reached rules that out, and staying above 320 shows that it
    // did not snap straight to the end.
    EXPECT_LE(window->presentationBounds().size.width, reached);
    EXPECT_GT(window->presentationBounds().size.width, 320);
    advance(0.5);
    expectRect(window->presentationBounds(), CGRectMake(0, 0, 320, 568));
    expectTransform(window->presentationTransform(), CGAffineTransformIdentity);
}

TEST_F(AlertTest, UpdateRefreshesTextsAndBoltAndBoldsEveryCaption) {
    boot();
    build();
    alert._showAlert();
    // Changes more than an update is meant to apply. The design capacity, the wear level and
    // darkMode carry new values precisely so that the checks below can show them being ignored.
    const foundation::Dictionary changes = {
        {"alertTitle", "Charging"},
        {"alertMessage", "Fully charged in 1h 02min"},
        {"isCharging", false},
        {"currentCapacity", "Current Capacity: 400 mAh"},
        {"maxCapacity", "Max Capacity: 1500 mAh"},
        {"designCapacity", "Design Capacity: 9 mAh"},
        {"temprature", "Temperature: 30.0\u00B0C"},
        {"cycleCount", "Cycles: 322"},
        {"wearLevel", "Wear Level: 99%"},
        {"darkMode", true},
        {"appsPerRow", 2},
    };
    alert.updateData(foundation::box(record(changes)));
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"titleLabel", "Charging"},
        {"messageLabel", "Fully charged in 1h 02min"},
        {"currentAmps", "Current Capacity: 400 mAh"},
        {"maxAmps", "Max Capacity: 1500 mAh"},
        {"temprature", "Temperature: 30.0\u00B0C"},
        {"cycles", "Cycles: 322"},
        // Not refreshed.
        {"designAmps", "Design Capacity: 1560 mAh"},
        {"wearLevel", "Wear Level: 1%"},
    };
    for (const auto& [identifier, text] : texts)
        EXPECT_EQ(view<UILabel>(identifier)->text(), text) << identifier;
    // The caption lengths include the colon, for example 17 for "Current Capacity:". Exactly one
    // range is expected per label, so setting a new text must not leave the old bold range behind
    // or add a second.
    const std::vector<std::pair<const char*, NSUInteger>> captions = {
        {"currentAmps", 17}, {"maxAmps", 13}, {"designAmps", 16},
        {"temprature", 12},  {"cycles", 7},   {"wearLevel", 11},
    };
    for (const auto& [identifier, length] : captions)
        EXPECT_EQ(view<UILabel>(identifier)->boldRanges(), (std::vector<NSRange>{{0, length}}))
            << identifier;
    EXPECT_TRUE(view("bolt")->isHidden());
    EXPECT_EQ(rgba(view<UILabel>("titleLabel")->textColor()), (RGBA{0, 0, 0, 1}))
        << "the appearance stays light";
    EXPECT_EQ(view<_UIBackdropView>("backdrop")->style(), 2010);

    // A second update in the opposite direction: the bolt hidden by the first one must come back,
    // so an update has to set its visibility both ways.
    alert.updateData(foundation::box(record({{"isCharging", true}})));
    EXPECT_FALSE(view("bolt")->isHidden());
}

} // namespace
