// Orlet's presenter with its real alert window on the virtual clock: a window hidden twice (a tap,
// then a button while the first fade runs) reports twice, and the late report must leave a newer
// window alone.

#include "platform/control/UIKitControl.h"
#include "platform/foundation/dispatch.h"
#include "platform/platform.h"
#include "springboard/OrletAlert.h"
#include "springboard/tweak.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using orlet::state;

class PresentationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUp({}, root.string(), "com.apple.springboard");
        objc::objc_loadImageClasses(+[] { OrletAlert::registerClass(); });
        state.shouldShowBanner = false;
        state.orletAlert = Id();
        state.active = false;
        OrletStartup();
    }
    void TearDown() override { state.orletAlert = Id(); }

    // Advances the clock, running what falls due on the way.
    static void wait(double seconds) {
        platform::MainQueue::shared().advance(static_cast<std::int64_t>(seconds * 1e9));
    }

    static Id showRequested() {
        state.shouldShowBanner = true;
        OrletAction();
        return state.orletAlert;
    }

    static std::size_t windowsOnScreen() { return UIKitControl::visibleWindows().size(); }

    DeviceFolder root{"presentation-window"};
};

TEST_F(PresentationWindow, ASecondHideDuringTheFadeCannotTakeANewerWindowAway) {
    Id first = showRequested();
    ASSERT_TRUE(first);
    wait(0.3);
    EXPECT_EQ(windowsOnScreen(), 1u);

    removeAlert(); // a tap on the dimming layer
    wait(0.1);
    removeAlert(); // a button while the fade runs: the first fade stops and reports
    wait(0);
    EXPECT_FALSE(state.orletAlert);
    EXPECT_FALSE(state.active);

    Id second = showRequested();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second == first);
    wait(0.3); // the first window's restarted fade ends and reports again
    EXPECT_EQ(state.orletAlert, second);
    EXPECT_TRUE(state.active);
    EXPECT_EQ(windowsOnScreen(), 1u);

    removeAlert();
    wait(0.3);
    EXPECT_FALSE(state.orletAlert) << "the newer window can still be dismissed";
    first = Id();
    second = Id();
    EXPECT_EQ(windowsOnScreen(), 0u);
}

} // namespace
