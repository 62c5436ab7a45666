#pragma once

// A fresh SpringBoard platform in this process for each alert window case: the plug-in's classes
// loaded as its image loads them, a device folder of its own, an alert record built by hand and
// sent by message, the virtual clock advanced by hand, and views found by their accessibility
// identifiers in the alert's window, which is found among the system's windows by its own.

#include "platform/control/UIKitControl.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/plist.h"
#include "platform/platform.h"
#include "platform/uikit/UIKit.h"
#include "springboard/OrletAlert.h"
#include "testing/device_folder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

class AlertTest : public ::testing::Test {
protected:
    void TearDown() override { alert = OrletAlert(); }

    static platform::Profile device(std::string machine, double width = 320, double height = 568,
                                    std::string version = "9.3.5") {
        platform::Profile profile;
        profile.machine = std::move(machine);
        profile.screenWidth = width;
        profile.screenHeight = height;
        profile.systemVersion = std::move(version);
        return profile;
    }

    void boot(platform::Profile profile = {}) {
        platform::setUp(profile, root.string(), "com.apple.springboard");
        objc::objc_loadImageClasses(+[] { OrletAlert::registerClass(); });
    }

    void writePreferences(const foundation::Dictionary& entries) { root.writePreferences(entries); }

    // An alert record as the presenter builds it; `changes` replace entries.
    static foundation::Value record(const foundation::Dictionary& changes = {}) {
        foundation::Dictionary entries = {
            {"alertTitle", "Low Battery"},
            {"alertMessage", "20% of battery remaining"},
            {"isCharging", true},
            {"currentCapacity", "Current Capacity: 310 mAh"},
            {"maxCapacity", "Max Capacity: 1550 mAh"},
            {"designCapacity", "Design Capacity: 1560 mAh"},
            {"temprature", "Temperature: 29.5\u00B0C"},
            {"cycleCount", "Cycles: 321"},
            {"wearLevel", "Wear Level: 1%"},
            {"darkMode", false},
            {"appsPerRow", 5},
        };
        // An entry named in `changes` overrides the default and the rest stay, so a test states
        // only what it is about.
        for (const auto& [key, value] : changes)
            entries[key] = value;
        return foundation::Value(entries);
    }

    void build(const foundation::Dictionary& changes = {}, long orientation = 1) {
        alert =
            objc::alloc<OrletAlert>().initWithData(foundation::box(record(changes)), orientation);
        ASSERT_TRUE(alert);
    }

    // The window of the alert shown or made last: the alert keeps it to itself.
    static std::shared_ptr<UIWindow> alertWindow() {
        std::shared_ptr<UIWindow> found;
        for (const auto& window : UIKitControl::allWindows())
            if (window->accessibilityIdentifier() == "orletWindow") found = window;
        return found;
    }

    // Runs the main queue through `seconds` of virtual time, stopping at every deadline on the way.
    static void advance(double seconds) {
        // Rounded, because a product such as 0.3 * 1e9 need not be a whole number and truncation
        // could stop one nanosecond before a deadline. Zero seconds runs what is already due.
        platform::MainQueue::shared().advance(std::llround(seconds * 1e9));
    }

    template <class T = UIView> std::shared_ptr<T> view(const std::string& identifier) const {
        auto window = alertWindow();
        auto found = std::dynamic_pointer_cast<T>(
            window ? window->viewWithAccessibilityIdentifier(identifier) : nullptr);
        EXPECT_TRUE(found) << "no view " << identifier;
        return found;
    }

    static RGBA rgba(const std::shared_ptr<UIColor>& color) {
        // No colour becomes -1 in each component, which equals no expected colour, so it shows as
        // an ordinary mismatch.
        return color ? color->components() : RGBA{-1, -1, -1, -1};
    }

    DeviceFolder root{"alert"};
    OrletAlert alert;
};

inline void expectRect(CGRect actual, CGRect expected, const std::string& what = "") {
    EXPECT_DOUBLE_EQ(actual.origin.x, expected.origin.x) << what;
    EXPECT_DOUBLE_EQ(actual.origin.y, expected.origin.y) << what;
    EXPECT_DOUBLE_EQ(actual.size.width, expected.size.width) << what;
    EXPECT_DOUBLE_EQ(actual.size.height, expected.size.height) << what;
}

inline void expectTransform(CGAffineTransform actual, CGAffineTransform expected,
                            const std::string& what = "") {
    // An absolute tolerance is needed near zero: the sine of pi comes out at about 1e-16, which a
    // comparison by relative precision would not accept as 0.
    EXPECT_NEAR(actual.a, expected.a, 1e-9) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-9) << what;
    EXPECT_NEAR(actual.c, expected.c, 1e-9) << what;
    EXPECT_NEAR(actual.d, expected.d, 1e-9) << what;
    EXPECT_NEAR(actual.tx, expected.tx, 1e-9) << what;
    EXPECT_NEAR(actual.ty, expected.ty, 1e-9) << what;
}
