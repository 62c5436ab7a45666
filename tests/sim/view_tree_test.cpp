// The view trees the device's queries answer, read from the platform in one process: the node
// form, and what each kind of view adds to it (a scroll view's offset, a chevron's state and
// colour, a control's actions and their weakly held targets, a switch button's switch and bundle).

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/value.h"
#include "sim/process/view_tree.h"
#include "testing/device_folder.h"
#include "testing/uikit_fixture.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using ViewTree = UIKitTest;

// Each case builds views in a fresh platform, takes their JSON form through sim::windowsQuery,
// sim::viewQuery or sim::viewNode, and compares it with literal values. The two queries start from
// the windows on screen, so their views must hang under a visible window; viewNode takes one view
// directly and needs no window. Keys that hold nothing, such as the id of a view without an
// identifier, are expected as JSON null. The chevron and switch cases set the platform up again,
// because the system version or the device folder matters to them.
TEST_F(ViewTree, NodesCarryTheQueryForm) {
    auto w = makeView<UIWindow>(CGRectMake(0, 0, 320, 568));
    w->setWindowLevel(1100);
    w->makeKeyAndVisible();
    auto panel = makeView<UIView>(CGRectMake(10, 159, 300, 250));
    panel->setAccessibilityIdentifier("alertView");
    panel->setCornerRadius(20);
    panel->setClipsToBounds(true);
    // 45 is 1 + 4 + 8 + 32, UIKit's bits for four flexible margins, so neither width nor height
    // stretches.
    panel->setAutoresizingMask(45);
    // The backdrop starts with an empty rectangle and takes its size from the panel once added,
    // which the 300 by 250 frame below confirms.
    auto backdrop = makeBackdropView(CGRectZero, true, _UIBackdropViewSettings::defaultSettings());
    backdrop->transitionToPrivateStyle(2030);
    auto label = makeView<UILabel>(CGRectMake(55, 15, 200, 15));
    label->setAccessibilityIdentifier("titleLabel");
    label->setFont(UIFont::boldSystemFontOfSize(14));
    label->setText("Battery low");
    auto slider = makeView<UISlider>(CGRectMake(30, 105, 240, 40));
    slider->setMaximumValue(0.99f);
    slider->setValue(0.5f);
    w->addSubview(panel);
    panel->addSubview(backdrop);
    panel->addSubview(label);
    panel->addSubview(slider);
    w->setTransform(CGAffineTransformMakeRotation(M_PI / 2));

    nlohmann::json windows = sim::windowsQuery()["windows"];
    ASSERT_EQ(windows.size(), 1u);
    const nlohmann::json& root = windows[0];
    EXPECT_EQ(root["class"], "UIWindow");
    EXPECT_EQ(root["level"], 1100);
    EXPECT_EQ(root["key"], true);
    // A quarter turn has cosine 0 and sine 1, giving {0, 1, -1, 0, 0, 0}. In doubles the cosine of
    // M_PI / 2 is about 6e-17, so this exact match also requires that such residue does not reach
    // the JSON.
    EXPECT_EQ(root["transform"], nlohmann::json({0, 1, -1, 0, 0, 0}));
    EXPECT_EQ(root["id"], nullptr);
    const nlohmann::json& node = root["children"][0];
    for (const char* key :
         {"id", "class", "frame", "bounds", "center", "transform", "alpha", "hidden", "background",
          "tint", "cornerRadius", "clips", "autoresizing", "interaction", "gestures", "children"})
        EXPECT_TRUE(node.contains(key)) << key;
    EXPECT_EQ(node["frame"], nlohmann::json({10, 159, 300, 250}));
    // The centre follows from the frame: 10 + 300 / 2 = 160 and 159 + 250 / 2 = 284. The window's
    // rotation leaves both alone, as they are in the superview's coordinates.
    EXPECT_EQ(node["center"], nlohmann::json({160, 284}));
    EXPECT_EQ(node["cornerRadius"], 20);
    EXPECT_EQ(node["autoresizing"], 45);
    EXPECT_EQ(node["background"], nullptr);
    EXPECT_EQ(node["children"][0]["style"], 2030);
    EXPECT_EQ(node["children"][0]["frame"], nlohmann::json({0, 0, 300, 250}));
    // Children keep the order in which they were added: backdrop 0, label 1, slider 2.
    const nlohmann::json& title = node["children"][1];
    EXPECT_EQ(title["text"], "Battery low");
    EXPECT_EQ(title["fontSize"], 14);
    EXPECT_EQ(title["fontBold"], true);
    EXPECT_EQ(title["lines"], 1);
    // This array stays empty although the label's whole font is bold: it lists bold stretches
    // inside the text, while fontBold tells of the font.
    EXPECT_EQ(title["bold"], nlohmann::json::array());
    const nlohmann::json& bar = node["children"][2];
    EXPECT_FLOAT_EQ(bar["value"].get<float>(), 0.5f);
    // 0.99f is not the double 0.99, so the JSON number is read back as a float before comparing.
    EXPECT_FLOAT_EQ(bar["maximum"].get<float>(), 0.99f);
    EXPECT_EQ(bar["tracking"], false);
    EXPECT_EQ(sim::viewQuery("titleLabel")["view"]["text"], "Battery low");
    EXPECT_EQ(sim::viewQuery("nothing")["view"], nullptr);
}

TEST_F(ViewTree, AScrollViewsNodeHoldsItsOffset) {
    auto strip = makeView<UIScrollView>(CGRectMake(0, 150, 300, 60));
    strip->setContentSize({600, 60});
    strip->setContentOffset({300, 0});
    nlohmann::json node = sim::viewNode(*strip);
    EXPECT_EQ(node["contentOffset"], nlohmann::json({300, 0}));
    EXPECT_EQ(node["contentSize"], nlohmann::json({600, 60}));
}

TEST_F(ViewTree, AChevronsNodeHoldsItsStateAndColourOnEachSystem) {
    for (const char* version : {"9.3.5", "10.2"}) {
        SCOPED_TRACE(version);
        platform::Profile profile;
        profile.systemVersion = version;
        boot(profile);
        // The chevron's class name depends on the system version, so it is looked up after boot()
        // and the object is made and driven by messages alone.
        objc::Id chevron = objc::objc_getClass(ChevronView::systemClassName())->createInstance();
        objc::msgSend<objc::Id>(chevron, "initWithFrame:", CGRectMake(132, 10, 36, 10));
        objc::msgSend<void>(chevron, "setState:animated:", 1L, objc::YES);
        objc::msgSend<void>(chevron, "setColor:", objc::Id(UIColor::whiteColor()));
        nlohmann::json node = sim::viewNode(*chevron.as<ChevronView>());
        EXPECT_EQ(node["class"], ChevronView::systemClassName());
        EXPECT_EQ(node["state"], 1);
        EXPECT_EQ(node["color"], nlohmann::json({1, 1, 1, 1}));
    }
}

TEST_F(ViewTree, AControlsNodeListsItsActionsAndForgetsATargetThatWent) {
    objc::Class handlerClass = objc::Runtime::shared().registerClass("NodeHandler", "NSObject");
    // The type string reads: returns void, takes self, the selector and one object, matching the
    // lambda's signature.
    objc::Runtime::shared().define(
        handlerClass, "pressed:", objc::IMP(+[](objc::Id, objc::SEL, objc::Id) {}), "v@:@");
    objc::Id handler = handlerClass->createInstance();
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->addTarget(handler, "pressed:", UIControlEventTouchUpInside);
    {
        // The block ends the life of the only strong reference, so the button's entry outlives its
        // target.
        objc::Id temporary = handlerClass->createInstance();
        button->addTarget(temporary, "pressed:", UIControlEventTouchDown);
    }
    nlohmann::json actions = sim::viewNode(*button)["actions"];
    ASSERT_EQ(actions.size(), 2u);
    // UIKit's touch-up-inside event is 1 << 6 = 64, and touch-down is 1 << 0 = 1.
    EXPECT_EQ(actions[0],
              (nlohmann::json{{"action", "pressed:"}, {"target", "NodeHandler"}, {"events", 64}}));
    EXPECT_EQ(actions[1]["target"], nullptr) << "the target was held weakly and is gone";
    EXPECT_EQ(actions[1]["events"], 1);
}

TEST_F(ViewTree, ASwitchButtonsNodeNamesItsSwitchAndTemplate) {
    DeviceFolder root("view-tree");
    // The template bundle is only an empty Info.plist in the device folder. The platform is then
    // set up on that folder, so the path /Library/T.bundle is resolved inside it.
    root.writePlist("/Library/T.bundle/Info.plist", foundation::Value(foundation::Dictionary{}));
    platform::setUp(platform::Profile{}, root.string(), "com.apple.springboard");
    objc::Id panel =
        objc::msgSend<objc::Id>(objc::Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
    objc::Id button = objc::msgSend<objc::Id>(
        panel,
        "buttonForSwitchIdentifier:usingTemplate:", foundation::CFSTR("com.a3tweaks.switch.wifi"),
        objc::Id(NSBundle::bundleWithPath("/Library/T.bundle")));
    nlohmann::json node = sim::viewNode(*button.as<UIView>());
    EXPECT_EQ(node["id"], "com.a3tweaks.switch.wifi");
    EXPECT_EQ(node["switch"], "com.a3tweaks.switch.wifi");
    // The bundle is reported by its path on the device, without the host folder that holds it.
    EXPECT_EQ(node["bundle"], "/Library/T.bundle");
}

} // namespace
