// The screen as the phone shows it, read back from screenshots of a booted device: the status bar
// making way for a banner, the lock screen's words on each system, Notification Centre's tabs on
// iOS 9, the home screen turning with the interface, and SpringBoard's own low-battery alert
// where Orlet is not there to replace it.

#include "sim/device/device.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/picture_pixels.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Colour = std::array<int, 3>;

// The colour of one pixel (not a point) of a picture.
Colour pixelColour(cairo_surface_t* image, int column, int row) {
    std::uint32_t value = pixelValue(image, column, row);
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
}

bool nearlyWhite(const Colour& colour) {
    return std::all_of(colour.begin(), colour.end(), [](int channel) { return channel > 200; });
}

int brightness(const Colour& colour) {
    return colour[0] + colour[1] + colour[2];
}

// A rectangle of a 2x picture, in points.
struct Area {
    double x, y, width, height;
};

// The largest step in any channel between two pixels side by side or one above the other: a
// line drawn there makes a step, a blur does not.
int largestStep(cairo_surface_t* image, const Area& area) {
    int largest = 0;
    for (int column = static_cast<int>(area.x * 2); column < (area.x + area.width) * 2; ++column)
        for (int row = static_cast<int>(area.y * 2); row < (area.y + area.height) * 2; ++row) {
            Colour here = pixelColour(image, column, row);
            for (Colour next :
                 {pixelColour(image, column + 1, row), pixelColour(image, column, row + 1)})
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(here[c] - next[c]));
        }
    return largest;
}

bool anyNearlyWhite(cairo_surface_t* image, const Area& area) {
    for (int column = static_cast<int>(area.x * 2); column < (area.x + area.width) * 2; ++column)
        for (int row = static_cast<int>(area.y * 2); row < (area.y + area.height) * 2; ++row)
            if (nearlyWhite(pixelColour(image, column, row))) return true;
    return false;
}

// The leftmost and rightmost columns (in points) with a nearly white pixel in an area; -1 when
// there is none.
std::pair<double, double> whiteExtent(cairo_surface_t* image, const Area& area) {
    double left = -1, right = -1;
    for (int column = static_cast<int>(area.x * 2); column < (area.x + area.width) * 2; ++column)
        for (int row = static_cast<int>(area.y * 2); row < (area.y + area.height) * 2; ++row)
            if (nearlyWhite(pixelColour(image, column, row))) {
                if (left < 0) left = column / 2.0;
                right = column / 2.0;
                break;
            }
    return {left, right};
}

class PhoneScreen : public ::testing::Test {
protected:
    sim::Device& boot(std::initializer_list<std::string> setup) {
        device_ = std::make_unique<sim::Device>();
        for (const std::string& line : setup)
            sim::execute(*device_, line);
        sim::execute(*device_, "boot");
        return *device_;
    }

    void run(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines)
            sim::execute(*device_, line);
    }

    nlohmann::json query(const std::string& line) { return sim::query(*device_, line); }

    Surface shoot(const std::string& name = "shot.png") {
        fs::path file = shots_ / name;
        sim::execute(*device_, "screenshot " + file.string());
        Surface image = readPng(file);
        EXPECT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
        return image;
    }

    std::unique_ptr<sim::Device> device_;
    ScratchFolder shots_{"phone-screen"};
};

// On iOS 10 nothing of the bar shows above the card (its texts and battery reach into the top 8
// points); on iOS 9 the blurred strip that covers the bar shows no line where the bar's battery
// was. Once the banner has gone the bar is back.
TEST_F(PhoneScreen, TheStatusBarMakesWayForABanner) {
    const Area aboveTheCard{0, 0, 375, 7.5}, whereTheBatteryWas{335, 4, 38, 15};
    for (const char* profile : {"iphone7", "iphone6"}) {
        SCOPED_TRACE(profile);
        boot({std::string("device profile=") + profile, "prefs bannerMode=1", "battery level=25"});
        run({"battery level=20", "wait 0.5"});
        ASSERT_EQ(query("show banner").at("banner").at("kind"), "bulletin");
        Surface banner = shoot();
        if (std::string(profile) == "iphone7")
            EXPECT_FALSE(anyNearlyWhite(banner.get(), aboveTheCard));
        else
            EXPECT_LE(largestStep(banner.get(), whereTheBatteryWas), 2);
        run({"wait 6"});
        ASSERT_EQ(query("show banner").at("banner").at("kind"), "none");
        EXPECT_TRUE(anyNearlyWhite(shoot().get(), aboveTheCard)) << "the bar is back";
    }
}

// The words under the lock screen's clock: "Press home to unlock" on iOS 10 is wider than iOS 9's
// "slide to unlock", on the same screen.
TEST_F(PhoneScreen, TheLockScreenSaysHowToUnlockOnEachSystem) {
    const Area hint{0, 667 - 90, 375, 30};
    boot({"device profile=iphone6"});
    run({"lock"});
    auto [left9, right9] = whiteExtent(shoot().get(), hint);
    boot({"device profile=iphone6 ios=10.3.1"});
    run({"lock"});
    auto [left10, right10] = whiteExtent(shoot().get(), hint);
    ASSERT_GT(left9, 0);
    ASSERT_GT(left10, 0);
    EXPECT_GT(right10 - left10, right9 - left9 + 40);
}

// The bar's label after its five dots is the platform's "Carrier", wider than a five-letter name.
TEST_F(PhoneScreen, TheStatusBarNamesThePlatformsCarrier) {
    boot({"device profile=iphone6"});
    auto [left, right] = whiteExtent(shoot().get(), Area{42, 4, 80, 12});
    EXPECT_NEAR(left, 43, 2);
    EXPECT_GT(right - left, 36);
}

// The bar's glyphs follow the device's switches: the Wi-Fi fan after the carrier, Bluetooth
// before the battery's level, the moon and the rotation lock before it, and in Airplane Mode the
// airplane where the signal and the carrier were. Each area of the iPhone 5s's bar holds white
// ink exactly while its glyph shows.
TEST_F(PhoneScreen, TheStatusBarsGlyphsFollowTheSwitches) {
    const Area fan{86, 3, 18, 14}, bluetooth{238, 3, 14, 14}, beside{200, 3, 36, 14},
        airplane{6, 3, 14, 14}, carrier{44, 3, 30, 14};
    struct Case {
        std::vector<std::string> switches;
        std::vector<std::pair<Area, bool>> inked;
    };
    const Case cases[] = {
        {{}, {{fan, true}, {bluetooth, true}, {beside, false}, {carrier, true}}},
        {{"com.a3tweaks.switch.wifi off", "com.a3tweaks.switch.bluetooth off"},
         {{fan, false}, {bluetooth, false}}},
        {{"com.a3tweaks.switch.do-not-disturb on", "com.a3tweaks.switch.rotation-lock on"},
         {{beside, true}, {bluetooth, true}}},
        {{"com.a3tweaks.switch.airplane-mode on", "com.a3tweaks.switch.wifi off"},
         {{airplane, true}, {carrier, false}, {fan, false}}},
    };
    for (const Case& c : cases) {
        boot({});
        std::string trace;
        for (const std::string& change : c.switches) {
            run({"switch " + change});
            trace += change + "; ";
        }
        SCOPED_TRACE(trace);
        Surface bar = shoot();
        for (const auto& [area, inked] : c.inked)
            EXPECT_EQ(anyNearlyWhite(bar.get(), area), inked) << "area at x " << area.x;
    }
}

// iOS 9's Notification Centre opens on its "Notifications" tab, the right half of the outlined
// pair at its top, filled white; iOS 10 has no tabs there.
TEST_F(PhoneScreen, NotificationCentreHasItsTabsOnIOS9) {
    for (const char* profile : {"iphone6", "iphone7"}) {
        SCOPED_TRACE(profile);
        boot({std::string("device profile=") + profile});
        run({"press notification-centre"});
        Surface open = shoot();
        bool tabs = std::string(profile) == "iphone6";
        // The chosen tab's inside, right of its title, and the outline round the one not chosen.
        EXPECT_EQ(nearlyWhite(colourAt(open.get(), 330, 40)), tabs);
        EXPECT_EQ(nearlyWhite(colourAt(open.get(), 38, 40)), tabs);
        EXPECT_FALSE(nearlyWhite(colourAt(open.get(), 45, 33)));
    }
}

// Turned to landscape, an iPad turns its home screen and stores the picture upright for the
// interface, landscape: its dock runs along the picture's bottom edge, where the side of the
// picture shows bare wallpaper. Other iPhones than the Plus models keep the home screen and the
// lock screen upright, and the picture of them with them, pixel for pixel.
TEST_F(PhoneScreen, TheHomeScreenTurnsOnAnIPadAndStaysUprightOnAnIPhone) {
    boot({"device profile=ipadair2"});
    run({"rotate 3"});
    Surface turned = shoot();
    ASSERT_EQ(cairo_image_surface_get_width(turned.get()), 2048);
    ASSERT_EQ(cairo_image_surface_get_height(turned.get()), 1536);
    EXPECT_GT(brightness(colourAt(turned.get(), 512, 763)),
              brightness(colourAt(turned.get(), 10, 384)) + 60)
        << "the dock lies along the bottom of the landscape picture";

    for (const char* profile : {"iphone6", "iphone5s"})
        for (const char* screen : {"home", "lock"}) {
            SCOPED_TRACE(std::string(profile) + " " + screen);
            boot({std::string("device profile=") + profile});
            if (screen == std::string("lock")) run({"lock"});
            Surface portrait = shoot("portrait.png");
            run({"rotate 3"});
            Surface kept = shoot("kept.png");
            int width = cairo_image_surface_get_width(portrait.get());
            int height = cairo_image_surface_get_height(portrait.get());
            ASSERT_EQ(cairo_image_surface_get_width(kept.get()), width);
            ASSERT_EQ(cairo_image_surface_get_height(kept.get()), height);
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(portrait.get()),
                                  cairo_image_surface_get_data(kept.get()),
                                  static_cast<std::size_t>(height) *
                                      cairo_image_surface_get_stride(kept.get())),
                      0);
            EXPECT_EQ(query("show system").at("system").at("orientation"), 3)
                << "the interface turned all the same";
        }
}

// What turns with the interface is stored upright for it, in its own size: Orlet's alert on a
// turned iPhone 5s is a picture of 1136 × 640 pixels, where the home screen, which stays upright
// on the phone, lies across it with its dock down the right side; a touch is in its points; a
// recording keeps that size.
TEST_F(PhoneScreen, ATurnedInterfaceIsStoredUprightInItsOwnSize) {
    boot({"battery level=25"});
    run({"battery level=20", "wait 0.5", "rotate 3", "wait 1"});
    Surface turned = shoot();
    ASSERT_EQ(cairo_image_surface_get_width(turned.get()), 1136);
    ASSERT_EQ(cairo_image_surface_get_height(turned.get()), 640);
    EXPECT_GT(brightness(colourAt(turned.get(), 560, 80)),
              brightness(colourAt(turned.get(), 440, 80)) + 60)
        << "the dock, down the right side, beside bare wallpaper";
    // A finger takes the interface's points, those of the picture: the Wi-Fi toggle, second in
    // the alert's row, lies at 233,215 of the turned interface (off the portrait screen's 320).
    run({"tap 233,215", "wait 0.5"});
    EXPECT_EQ(query("show system").at("system").at("switches").at("com.a3tweaks.switch.wifi"),
              false);

    fs::path recording = shots_ / "turned.webp";
    run({"record start " + recording.string(), "wait 0.2", "rotate 1", "wait 0.2"});
    nlohmann::json written = sim::query(*device_, "record stop").at("record");
    EXPECT_EQ(written.at("width"), 1136) << "a recording keeps the interface it started in";
    EXPECT_EQ(written.at("height"), 640);
}

// The twelfth icon's label on the iPhone 6: Game Center on iOS 9; on iOS 10, which took it off
// the home screen, News moves up into its place.
TEST_F(PhoneScreen, TheHomeScreenHasTheAppsOfTheSystemVersionShown) {
    const Area twelfthLabel{275, 267, 87, 12};
    boot({"device profile=iphone6"});
    auto [left9, right9] = whiteExtent(shoot().get(), twelfthLabel);
    boot({"device profile=iphone6 ios=10.3.1"});
    auto [left10, right10] = whiteExtent(shoot().get(), twelfthLabel);
    EXPECT_GT(right9 - left9, 55) << "Game Center";
    EXPECT_LT(right10 - left10, 35) << "News";
}

// Where Orlet is disabled or not installed, SpringBoard's own alert comes on screen at 20 %: the
// screen dimmed behind a card with its title, the level left and two buttons. Close puts it
// away; Low Power Mode switches Low Power Mode on and puts it away.
TEST_F(PhoneScreen, SpringBoardsOwnAlertIsDrawnAndItsButtonsWork) {
    for (const char* without : {"prefs enabled=false", "uninstall com.brennix.orlet"}) {
        SCOPED_TRACE(without);
        boot({"device profile=iphone6", without, "battery level=25"});
        Colour wallpaper = colourAt(shoot().get(), 187, 600);
        run({"battery level=20", "wait 1"});
        EXPECT_EQ(query("show system").at("system").at("stockAlerts"), 1);
        EXPECT_EQ(query("show view stockAlertTitle").at("view").at("text"), "Low Battery");
        EXPECT_EQ(query("show view stockAlertMessage").at("view").at("text"),
                  "20% of battery remaining");
        EXPECT_EQ(query("show view stockCloseButton").at("view").at("title"), "Close");
        EXPECT_EQ(query("show view stockLowPowerButton").at("view").at("title"), "Low Power Mode");
        Surface shown = shoot();
        EXPECT_LT(brightness(colourAt(shown.get(), 187, 600)), brightness(wallpaper) - 60)
            << "the screen behind is dimmed";
        Colour card = colourAt(shown.get(), 60, 290);
        EXPECT_TRUE(std::all_of(card.begin(), card.end(), [](int c) { return c > 170; }))
            << "the card is light";

        run({"tap 5,600"});
        EXPECT_EQ(query("show windows").at("windows").size(), 1u) << "only its buttons answer";
        run({"tap stockCloseButton"});
        EXPECT_EQ(query("show windows").at("windows").size(), 0u);
        EXPECT_EQ(query("show system").at("system").at("lowPowerMode"), 0);
        EXPECT_EQ(brightness(colourAt(shoot().get(), 187, 600)), brightness(wallpaper));

        run({"present lowpower", "tap 255,376"}); // the right-hand button, where it is drawn
        EXPECT_EQ(query("show windows").at("windows").size(), 0u);
        EXPECT_EQ(query("show system").at("system").at("lowPowerMode"), 1);
    }
}

// The alert is not for the lock screen, and it turns with the interface.
TEST_F(PhoneScreen, SpringBoardsOwnAlertLeavesOnLockingAndTurns) {
    boot({"device profile=ipadair2", "prefs enabled=false"});
    run({"present lowpower", "rotate 3"});
    nlohmann::json root = query("show view stockAlertRoot").at("view");
    EXPECT_EQ(root.at("bounds"), (nlohmann::json{0, 0, 1024, 768}));
    EXPECT_NEAR(root.at("transform")[1].get<double>(), 1, 1e-9) << "a quarter turn";
    run({"lock"});
    EXPECT_EQ(query("show windows").at("windows").size(), 0u);
    run({"unlock"});
    EXPECT_EQ(query("show windows").at("windows").size(), 0u) << "it does not come back";
    EXPECT_EQ(query("show system").at("system").at("stockAlerts"), 1);
}

} // namespace
