// The alert window's toggle strip: the user's switches or the default five, paged by the toggles
// per page, each button placed by the grid rule and flipping its switch when tapped.

#include "alert_fixture.h"
#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/frameworks/services/flipswitch.h"

#include <vector>

namespace {

// Each case boots the platform, writes the switch list to the preferences if it needs one, and
// builds an alert, which reads that list while laying out its strip. The strip is then checked as
// built; only the tap case goes on to show the alert and run the clock. The order matters:
// preferences written after build() would come too late for that alert.
class AlertToggles : public AlertTest {};

TEST_F(AlertToggles, ToggleStripPagesByTheTogglesPerPage) {
    const std::vector<std::string> seven = {
        "com.a3tweaks.switch.airplane-mode",
        "com.a3tweaks.switch.wifi",
        "com.a3tweaks.switch.bluetooth",
        "com.a3tweaks.switch.do-not-disturb",
        "com.a3tweaks.switch.rotation-lock",
        "com.a3tweaks.switch.flashlight",
        "com.example.unknown",
    };
    struct Case {
        const char* what;
        std::vector<std::string> identifiers; // written to the preferences; empty: none written
        std::int64_t perPage;
        std::vector<double> xs;
        double contentWidth;
    };
    // A page is 300 wide. Five per page stand 56 apart from 15, so the sixth starts page two at
    // 300 + 15 = 315; three per page stand 112 apart. The content is as wide as its pages: seven
    // by five needs two, 600, and seven by three needs three, 900. 2^32 becomes 0 when cut to 32
    // bits and so falls back to five.
    const std::vector<Case> cases = {
        {"seven of five", seven, 5, {15, 71, 127, 183, 239, 315, 371}, 600},
        {"seven of three", seven, 3, {15, 127, 239, 315, 427, 539, 615}, 900},
        {"the default five", {}, 5, {15, 71, 127, 183, 239}, 300},
        // Counts below one lay out as the default five per page.
        {"seven of none", seven, 0, {15, 71, 127, 183, 239, 315, 371}, 600},
        {"seven of minus three", seven, -3, {15, 71, 127, 183, 239, 315, 371}, 600},
        {"seven of 2^32", seven, std::int64_t{1} << 32, {15, 71, 127, 183, 239, 315, 371}, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(device("iPhone7,2"));
        // The device folder lasts for the whole test, so a list left by the previous case would
        // otherwise replace the default five.
        std::filesystem::remove(root.preferencesFile());
        if (!c.identifiers.empty()) {
            foundation::Array list(c.identifiers.begin(), c.identifiers.end());
            writePreferences({{"EnabledIdentifiers", list}});
        }
        // The record holds the setting as a 32-bit number, as the presenter stores it.
        build({{"appsPerRow", static_cast<int>(static_cast<std::int32_t>(c.perPage))}});
        auto strip = view<UIScrollView>("flipSwitchScrollView");
        ASSERT_TRUE(strip);
        const auto& toggles = strip->subviews();
        // This stops the case before the loop below could index past the expected positions.
        ASSERT_EQ(toggles.size(), c.xs.size());
        // The two branches yield a temporary copy, which the const reference keeps alive for the
        // rest of the iteration.
        const auto& names = c.identifiers.empty()
                                ? std::vector<std::string>{"com.a3tweaks.switch.airplane-mode",
                                                           "com.a3tweaks.switch.wifi",
                                                           "com.a3tweaks.switch.bluetooth",
                                                           "com.a3tweaks.switch.do-not-disturb",
                                                           "com.a3tweaks.switch.rotation-lock"}
                                : c.identifiers;
        for (std::size_t i = 0; i < toggles.size(); ++i) {
            // 7.5 centres a 45 point button in the 60 point strip: (60 - 45) / 2.
            expectRect(toggles[i]->frame(), CGRectMake(c.xs[i], 7.5, 45, 45), names[i]);
            EXPECT_EQ(toggles[i]->accessibilityIdentifier(), names[i]);
        }
        EXPECT_EQ(strip->contentSize(), CGSizeMake(c.contentWidth, 60));
        EXPECT_TRUE(strip->isPagingEnabled());
        EXPECT_FALSE(strip->scrollsToTop());
        EXPECT_FALSE(strip->showsHorizontalScrollIndicator());
        EXPECT_FALSE(strip->showsVerticalScrollIndicator());
        EXPECT_EQ(strip->autoresizingMask(), 2u);
    }
}

TEST_F(AlertToggles, AnEmptyOrUnusableListGivesTheDefaultToggles) {
    // An empty array, an array without strings and a value that is no array.
    for (const foundation::Value& list :
         {foundation::Value(foundation::Array{}), foundation::Value(foundation::Array{1, 2}),
          foundation::Value("wifi")}) {
        boot();
        writePreferences({{"EnabledIdentifiers", list}});
        build();
        auto strip = view<UIScrollView>("flipSwitchScrollView");
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->subviews().size(), 5u);
    }
}

TEST_F(AlertToggles, ATappedToggleFlipsItsSwitch) {
    boot();
    build();
    alert._showAlert();
    // Runs the clock on after showing, so that the tap meets the alert on screen.
    advance(0.2);
    auto wifi = view("com.a3tweaks.switch.wifi");
    ASSERT_TRUE(wifi);
    UIKitControl::tap(wifi);
    // One tap is expected to leave the switch off, so it has to be on after boot().
    EXPECT_EQ(frameworks::SwitchControl::state("com.a3tweaks.switch.wifi"), false);
}

} // namespace
