// A shown window's live update on both systems, with the real window and the device's registry
// tool: below 10.0 SpringBoard's battery status carries the gauge's figures and the window shows
// them fresh; from 10.0 the figures stay those sampled when the alert was raised, while the texts
// and the charger state follow every change.

#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/frameworks/services/battery.h"
#include "platform/uikit/UILabel.h"
#include "springboard/tweak.h"
#include "testing/battery_device.h"

#include <gtest/gtest.h>

namespace {

using orlet::state;

std::string labelText(const char* identifier) {
    auto label = std::dynamic_pointer_cast<UILabel>(UIKitControl::findView(identifier));
    return label ? label->text() : "(no label " + std::string(identifier) + ")";
}

TEST(PresentationGauge, ALiveUpdateRefreshesTheFiguresOnlyWhereTheStatusCarriesThem) {
    struct Case {
        const char* version;
        const char* maxAfter;
    };
    for (Case c : {Case{"9.3.5", "Max Capacity: 600 mAh"}, Case{"10.2", "Max Capacity: 620 mAh"}}) {
        SCOPED_TRACE(c.version);
        BatteryDevice device;
        frameworks::BatteryState battery = exampleBattery();
        battery.level = 20;
        device.setBattery(battery);
        platform::Profile profile;
        profile.systemVersion = c.version;
        device.boot(profile);
        state.shouldShowBanner = false;
        state.orletAlert = Id();
        state.active = false;
        OrletStartup();
        frameworks::BatteryControl::apply(battery); // SpringBoard hears of the battery first
        state.shouldShowBanner = true;
        OrletAction();
        ASSERT_TRUE(state.orletAlert);
        EXPECT_EQ(labelText("maxAmps"), "Max Capacity: 620 mAh");
        std::string messageBefore = labelText("messageLabel");

        battery.maxCapacity = 600;
        battery.charging = true;
        device.setBattery(battery);
        frameworks::BatteryControl::apply(battery);
        EXPECT_EQ(labelText("maxAmps"), c.maxAfter);
        EXPECT_NE(labelText("messageLabel"), messageBefore) << "the texts follow the charger";
        state.orletAlert = Id();
    }
}

} // namespace
