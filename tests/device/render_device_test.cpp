// Screenshots of a booted device and the images it installs: the drawn assets at their sizes, the
// picture's size for each screen, the script command's errors, and the fixture's views where they
// are, left out when hidden or transparent, and part way along while they move.

#include "platform/foundation/plist.h"
#include "platform/frameworks/services/flipswitch.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/picture_pixels.h"

#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;

constexpr const char* assetFolder = "/Library/Application Support/Orlet";

std::pair<int, int> sizeOf(const fs::path& file) {
    Surface image = readPng(file);
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return {0, 0};
    return {cairo_image_surface_get_width(image.get()),
            cairo_image_surface_get_height(image.get())};
}

bool isRed(const std::array<int, 3>& colour) {
    return colour == std::array<int, 3>{255, 0, 0};
}

class RenderDeviceTest : public ::testing::Test {
protected:
    std::unique_ptr<sim::Device> boot(const std::string& deviceLine = "device profile=iphone5s") {
        sim::DeviceOptions options;
        options.extraPlugins = {
            {"OrletRenderFixture", ORLET_RENDER_FIXTURE, {sim::Device::springBoard}}};
        options.warn = [this](const std::string& message) { warnings_.push_back(message); };
        auto device = std::make_unique<sim::Device>(options);
        sim::execute(*device, deviceLine);
        sim::execute(*device, "boot");
        return device;
    }

    // Takes a screenshot and reads it back.
    Surface shoot(sim::Device& device, const std::string& name = "shot.png") {
        fs::path file = shots_ / name;
        sim::execute(device, "screenshot " + file.string());
        Surface image = readPng(file);
        EXPECT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
        return image;
    }

    ScratchFolder shots_{"shots"};
    std::vector<std::string> warnings_;
};

TEST_F(RenderDeviceTest, DeviceInstallsTheImagesAtTheirSizes) {
    auto device = boot();
    fs::path folder = device->root().hostPath(assetFolder);
    const std::pair<const char*, int> images[] = {
        {"battery", 30}, {"bolt", 20}, {"lowBright", 20}, {"highBright", 20}, {"batteryBanner", 20},
    };
    for (const auto& [name, points] : images) {
        EXPECT_EQ(sizeOf(folder / (std::string(name) + ".png")), std::pair(points, points)) << name;
        for (int scale : {2, 3})
            EXPECT_EQ(sizeOf(folder / (std::string(name) + "@" + std::to_string(scale) + "x.png")),
                      std::pair(scale * points, scale * points))
                << name;
    }
    EXPECT_EQ(warnings_, std::vector<std::string>());
}

// Every bundle gives each default switch a glyph of its own in both looks, and any other switch
// the default glyph, read the way the switch panel reads them.
TEST_F(RenderDeviceTest, EveryTemplateBundleHasGlyphsForTheDefaultSwitches) {
    auto device = boot();
    const char* switches[] = {"airplane-mode", "wifi", "bluetooth", "do-not-disturb",
                              "rotation-lock"};
    for (const char* bundle :
         {"OrletFSDark.bundle", "OrletFSLight.bundle", "OrletFSNC10.bundle", "OrletFSNC.bundle"}) {
        std::string bundlePath = std::string(assetFolder) + "/" + bundle;
        auto info = foundation::readPropertyList(
            (device->root().hostPath(bundlePath) / "Info.plist").string());
        ASSERT_TRUE(info) << bundle;
        std::set<std::string> glyphs;
        for (std::string name : switches) {
            for (bool on : {true, false}) {
                std::string glyph =
                    frameworks::switchGlyph(*info, bundlePath, "com.a3tweaks.switch." + name, on);
                ASSERT_FALSE(glyph.empty()) << bundle << " " << name;
                glyphs.insert(glyph);
                EXPECT_EQ(sizeOf(device->root().hostPath(glyph)), std::pair(45, 45)) << glyph;
                std::string sharper = glyph.substr(0, glyph.size() - 4) + "@2x.png";
                EXPECT_EQ(sizeOf(device->root().hostPath(sharper)), std::pair(90, 90)) << glyph;
            }
        }
        EXPECT_EQ(glyphs.size(), 10u) << bundle;
        EXPECT_FALSE(
            frameworks::switchGlyph(*info, bundlePath, "org.example.unknown", true).empty())
            << bundle;
    }
}

// The picture's size for each kind of screen is shown without a device; here the device's own
// screen reaches it.
TEST_F(RenderDeviceTest, ScreenshotIsTheScreenTimesItsScale) {
    const std::tuple<const char*, int, int> cases[] = {
        {"device profile=iphone5s screen=375x667", 750, 1334},
        // A Plus phone draws three pixels to the point.
        {"device profile=iphone6plus", 1242, 2208},
    };
    for (const auto& [line, width, height] : cases) {
        SCOPED_TRACE(line);
        auto device = boot(line);
        fs::path file = shots_ / "screen.png";
        nlohmann::json answer = *sim::execute(*device, "screenshot " + file.string());
        EXPECT_EQ(answer, (nlohmann::json{
                              {"screenshot",
                               {{"file", file.string()}, {"width", width}, {"height", height}}}}));
        EXPECT_EQ(sizeOf(file), std::pair(width, height));
    }
}

TEST_F(RenderDeviceTest, ScreenshotLinesThatCannotBeTakenAreScriptErrors) {
    auto device = boot();
    for (std::string line : {std::string("screenshot"), std::string("screenshot a.png b.png"),
                             "screenshot " + (shots_ / "no-folder" / "a.png").string(),
                             "screenshot " + shots_.string()})
        EXPECT_THROW(sim::execute(*device, line), sim::ScriptError) << line;
    sim::Device unbooted;
    EXPECT_THROW(sim::execute(unbooted, "screenshot " + (shots_ / "a.png").string()),
                 sim::ScriptError);
    EXPECT_TRUE(fs::is_empty(shots_.path()));
}

TEST_F(RenderDeviceTest, ViewsAppearAtTheirFramesUnlessHiddenOrTransparent) {
    auto device = boot();
    Surface before = shoot(*device, "before.png");
    sim::execute(*device, "post darwin org.orlet.render.show");
    Surface after = shoot(*device, "after.png");
    EXPECT_FALSE(isRed(colourAt(before.get(), 55, 105)));
    EXPECT_TRUE(isRed(colourAt(after.get(), 55, 105)));                    // inside the red box
    EXPECT_TRUE(isRed(colourAt(after.get(), 129, 139)));                   // its far corner
    EXPECT_FALSE(isRed(colourAt(after.get(), 131, 141)));                  // just beyond it
    for (auto [x, y] : {std::pair{225.0, 125.0}, std::pair{225.0, 225.0}}) // hidden, alpha 0
        EXPECT_EQ(colourAt(after.get(), x, y), colourAt(before.get(), x, y)) << x << "," << y;

    sim::execute(*device, "post darwin org.orlet.render.hide");
    Surface gone = shoot(*device, "gone.png");
    EXPECT_EQ(colourAt(gone.get(), 55, 105), colourAt(before.get(), 55, 105));
}

// The middle of the bolt in Orlet's panel (at 22.5, 159 on this model): hidden until charging,
// then the template image in its tint, yellow as Low Power Mode was on when the panel was
// built.
TEST_F(RenderDeviceTest, OrletsBoltIsPicturedInItsTintWhileCharging) {
    const std::array<int, 3> yellow{255, 255, 0};
    auto device = boot();
    sim::execute(*device, "lowpower on");
    sim::execute(*device, "battery level=25");
    sim::execute(*device, "battery level=20");
    sim::execute(*device, "wait 1");
    EXPECT_NE(colourAt(shoot(*device).get(), 267.5, 189), yellow);
    sim::execute(*device, "battery charging=yes");
    EXPECT_EQ(colourAt(shoot(*device).get(), 267.5, 189), yellow);
}

// The first app icon's centre: covered by the lock screen, which has no icons, while locked.
TEST_F(RenderDeviceTest, LockedDeviceShowsTheLockScreenInPlaceOfTheIcons) {
    auto device = boot();
    std::array<int, 3> icon = colourAt(shoot(*device).get(), 46, 58);
    sim::execute(*device, "lock");
    EXPECT_NE(colourAt(shoot(*device).get(), 46, 58), icon);
    sim::execute(*device, "unlock");
    EXPECT_EQ(colourAt(shoot(*device).get(), 46, 58), icon);
}

TEST_F(RenderDeviceTest, MovingViewIsPicturedWhereTheAnimationHasTakenIt) {
    auto device = boot();
    sim::execute(*device, "post darwin org.orlet.render.show");
    sim::execute(*device, "post darwin org.orlet.render.move");
    // The model is at x 260 at once; the screen shows the centre at 40, then 150, then 260.
    EXPECT_TRUE(isRed(colourAt(shoot(*device).get(), 40, 420)));
    sim::execute(*device, "wait 0.5");
    Surface halfway = shoot(*device);
    EXPECT_TRUE(isRed(colourAt(halfway.get(), 150, 420)));
    EXPECT_FALSE(isRed(colourAt(halfway.get(), 40, 420)));
    EXPECT_FALSE(isRed(colourAt(halfway.get(), 260, 420)));
    sim::execute(*device, "wait 0.6");
    EXPECT_TRUE(isRed(colourAt(shoot(*device).get(), 260, 420)));
}

} // namespace
