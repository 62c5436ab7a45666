#pragma once

// A fresh UIKit in a SpringBoard of a chosen profile, with the clock at zero.

#include "platform/control/UIKitControl.h"
#include "platform/foundation/dispatch.h"
#include "platform/platform.h"
#include "platform/uikit/UIKit.h"

#include <gtest/gtest.h>

class UIKitTest : public ::testing::Test {
protected:
    void SetUp() override { boot(platform::Profile{}); }
    void TearDown() override { platform::MainQueue::shared().clear(); }

    void boot(const platform::Profile& profile) {
        platform::setUp(profile, "", "com.apple.springboard");
    }

    // Runs what is due now, then moves the clock by `seconds` and runs what fell due.
    static void wait(double seconds) {
        platform::MainQueue::shared().advance(static_cast<std::int64_t>(seconds * 1e9));
    }

    static std::shared_ptr<UIWindow> window(CGRect frame = CGRectMake(0, 0, 320, 568)) {
        auto w = makeView<UIWindow>(frame);
        w->makeKeyAndVisible();
        return w;
    }
};

inline void expectRect(CGRect actual, CGRect expected) {
    EXPECT_DOUBLE_EQ(actual.origin.x, expected.origin.x);
    EXPECT_DOUBLE_EQ(actual.origin.y, expected.origin.y);
    EXPECT_DOUBLE_EQ(actual.size.width, expected.size.width);
    EXPECT_DOUBLE_EQ(actual.size.height, expected.size.height);
}
