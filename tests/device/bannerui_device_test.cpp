// OrletBannerUI on the device: injected into the Messages notification extension, its class made
// there alone; the screen's brightness shared by every process; another tweak's preferences and
// the ColorBanners stand-in.

#include "platform/foundation/plist.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/device_script.h"
#include "testing/picture_pixels.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests two ways to look behind a scripted device: a process found by its bundle in the
// JSON the device answers, and a preferences file parsed from the host folder that stands for the
// device's root. Tests feed script lines with run, then call these helpers. ColorBannersLook below
// inherits them and adds screenshots.
class BannerUIDevice : public DeviceScript {
protected:
    // Asks the device anew on each call, so a result kept across a later run shows the older
    // state. The first match wins. Without a match the result is a null JSON value, on which at()
    // throws, so the calling test fails there.
    nlohmann::json process(const std::string& bundle) {
        const nlohmann::json processes = sim::query(device, "show processes").at("processes");
        for (const nlohmann::json& shown : processes)
            if (shown.at("bundle") == bundle) return shown;
        return nullptr;
    }
    // A file that can't be read comes back as a default Value, so the comparison with a filled
    // dictionary fails with a readable message.
    foundation::Value preferencesFile(const std::string& domain) {
        auto read = foundation::readPropertyList(
            device.root().hostPath(sim::Preferences::devicePathOf(domain)).string());
        return read.value_or(foundation::Value());
    }
};

TEST_F(BannerUIDevice, TheControllerClassIsMadeInTheExtensionOnly) {
    run({"boot", "launch com.apple.MobileSMS", "launch com.apple.mobilesms.notification"});
    nlohmann::json extension = process(kExtension);
    EXPECT_EQ(extension.at("plugins"), nlohmann::json::array({"OrletBannerUI"}));
    EXPECT_EQ(extension.at("classes"), nlohmann::json::array({"OrletBannerViewController"}));
    EXPECT_EQ(process("com.apple.MobileSMS").at("classes"), nlohmann::json::array());
    // SpringBoard makes Orlet's own classes at run time, never the banner's controller.
    nlohmann::json springBoard = process("com.apple.springboard");
    // Only the absence of this one name is required; SpringBoard's other classes can change
    // without touching the test.
    for (const nlohmann::json& made : springBoard.at("classes"))
        EXPECT_NE(made, "OrletBannerViewController");
    nlohmann::json hooks = sim::query(device, "show hooks in=com.apple.mobilesms.notification");
    // An exact count: adding or removing a hook in the extension means changing this number too.
    EXPECT_EQ(hooks.at("hooks").size(), 8u);
    EXPECT_EQ(hooks.at("observers"), nlohmann::json::array()) << "the panel only posts";
}

TEST_F(BannerUIDevice, TheScreensBrightnessIsTheDevicesInEveryProcess) {
    // The brightness changes after the extension's launch, so a value copied at launch would not
    // pass.
    run({"boot", "launch com.apple.mobilesms.notification", "brightness 0.3"});
    nlohmann::json extension =
        sim::query(device, "show system in=com.apple.mobilesms.notification").at("system");
    EXPECT_DOUBLE_EQ(extension.at("brightness").get<double>(), 0.3);
    run({"post distributed com.brennix.OrletPrefs.Brightness brightness=0.500000"});
    // The earlier JSON is a snapshot and would still say 0.3, so the system is queried again.
    extension = sim::query(device, "show system in=com.apple.mobilesms.notification").at("system");
    EXPECT_DOUBLE_EQ(extension.at("brightness").get<double>(), 0.5)
        << "set by Orlet in SpringBoard";
}

TEST_F(BannerUIDevice, PrefsWriteAnotherDomainsFile) {
    // Two keys go in and Other is deleted, which leaves BannersEnabled alone. The line without a
    // domain goes to com.brennix.OrletPrefs. The change to binary comes last, so the comparison
    // below also shows that the contents survive it.
    run({"prefs domain=com.fennick.colorbanners BannersEnabled=false Other=1",
         "prefs-delete domain=com.fennick.colorbanners Other", "prefs switchesPerPageNC=3",
         "prefs-format domain=com.fennick.colorbanners binary"});
    // Whole dictionaries are compared, so a leftover Other or a key written to the wrong domain
    // fails.
    EXPECT_EQ(preferencesFile("com.fennick.colorbanners"),
              foundation::Value(foundation::Dictionary{{"BannersEnabled", false}}));
    EXPECT_EQ(preferencesFile("com.brennix.OrletPrefs"),
              foundation::Value(foundation::Dictionary{{"switchesPerPageNC", 3}}));
    for (const char* line : {"prefs domain=../x A=1", "prefs domain= A=1", "prefs domain=a/b A=1",
                             "prefs domain=com.a domain=com.b A=1",
                             "prefs domain=com.fennick.colorbanners", "prefs-raw domain=com.a",
                             "prefs-format domain=com.a plain", "install", "install colorbanner"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
}

TEST_F(BannerUIDevice, ColorBannersIsInstalledOnlyWhenAsked) {
    run({"boot"});
    EXPECT_EQ(process("com.apple.springboard").at("plugins"), nlohmann::json::array({"Orlet"}));

    // A second device is needed because the fixture's has already booted, and install is refused
    // from then on.
    sim::Device asked;
    for (const char* line : {"install colorbanners", "boot"})
        sim::execute(asked, line);
    nlohmann::json processes = sim::query(asked, "show processes").at("processes");
    // JSON arrays compare in order, so ColorBanners has to be listed before Orlet.
    EXPECT_EQ(processes.at(0).at("plugins"), nlohmann::json::array({"ColorBanners", "Orlet"}));
    EXPECT_THROW(sim::execute(asked, "install colorbanners"), sim::ScriptError)
        << "a setup command";
}

// One row of the table below. The name becomes part of the test's name, where GoogleTest accepts
// only letters and digits and wants no duplicates.
struct ColorBannersCase {
    const char* name;
    std::vector<std::string> setup; // before boot
    bool coloured;
};

class ColorBannersLook : public BannerUIDevice,
                         public ::testing::WithParamInterface<ColorBannersCase> {
protected:
    // How much bluer than red the screen is at a point: the stand-in's colour is a blue,
    // SpringBoard's banner a dark grey blur.
    int blueness(double x, double y) {
        // Each call takes a new screenshot over the same file, so the colour is that of the
        // current moment.
        std::filesystem::path file = device.root().path() / "screen.png";
        sim::execute(device, "screenshot " + file.string());
        // The picture returned by readPng lives until the end of this statement, which is long
        // enough for the raw pointer passed on.
        std::array<int, 3> colour = colourAt(readPng(file).get(), x, y);
        // A grey such as (40, 40, 40) gives 0, and (20, 60, 200) gives 180.
        return colour[2] - colour[0];
    }
};

// The stand-in colours a banner exactly when the panel under it takes its white look: both follow
// ColorBanners' preferences the same way.
TEST_P(ColorBannersLook, ColoursTheBannersThePanelTurnsWhiteOver) {
    // These lines must run before the boot below, since install is refused after it.
    for (const std::string& line : GetParam().setup)
        sim::execute(device, line);
    // The fall from 25 to 20 after boot raises the banner, so no activator line is needed. The
    // wait outlasts the 0.3 s in which the strip slides down.
    run({"prefs bannerMode=1", "battery level=25", "boot", "battery level=20", "wait 0.5"});
    // Beside the banner's text, then beside the panel's toggles.
    int banner = blueness(340, 50);
    run({"pulldown"});
    int panel = blueness(365, 200);
    // Values from 40 to 100 fail either way, so a faint tint can't pass as coloured or as grey.
    for (int seen : {banner, panel})
        if (GetParam().coloured)
            EXPECT_GT(seen, 100) << banner << " " << panel;
        else
            EXPECT_LT(seen, 40) << banner << " " << panel;
    nlohmann::json line = sim::query(device, "show view lineView in=" + std::string(kExtension));
    // Both sides are booleans: the line is white in the coloured cases and must not be white in
    // the others.
    EXPECT_EQ(line.at("view").at("background") == nlohmann::json({1, 1, 1, 1}), GetParam().coloured)
        << line.at("view").at("background");
}

// A missing file and a missing key differ: without a file ColorBanners colours the banner, while a
// file that lacks BannersEnabled leaves it grey. NotInstalled shows that the preference alone has
// no effect.
INSTANTIATE_TEST_SUITE_P(
    Preferences, ColorBannersLook,
    ::testing::Values(
        ColorBannersCase{
            "NotInstalled", {"prefs domain=com.fennick.colorbanners BannersEnabled=true"}, false},
        ColorBannersCase{"NoPreferencesFile", {"install colorbanners"}, true},
        ColorBannersCase{
            "Enabled",
            {"install colorbanners", "prefs domain=com.fennick.colorbanners BannersEnabled=true"},
            true},
        ColorBannersCase{
            "Disabled",
            {"install colorbanners", "prefs domain=com.fennick.colorbanners BannersEnabled=false"},
            false},
        ColorBannersCase{"FileWithoutTheKey",
                         {"install colorbanners", "prefs domain=com.fennick.colorbanners Other=1"},
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
