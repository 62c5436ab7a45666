// The icon rule of Orlet's bulletin, in SpringBoard's process: the battery image while the
// bulletin still tells the current level title, scaled down to 20 points where SBAwayController
// exists, else the section's own icon.

#include "platform/foundation/value.h"
#include "platform/platform.h"
#include "platform/uikit/UIImage.h"
#include "springboard/tweak.h"
#include "springboard/wording.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using objc::Id;

namespace {

using orlet::state;

namespace fs = std::filesystem;

// Without a leading slash because it is joined to the scratch root: with std::filesystem an
// absolute right-hand side replaces the path on its left instead of extending it. The expected
// paths further down do start with a slash, as they are paths on the device.
constexpr const char* orletFolder = "Library/Application Support/Orlet";
constexpr const char* sectionFolder =
    "System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons";

// What lies at the banner's path when the icon is asked for. Drawn and Large both load and differ
// in their size in points; the other two must lead to the section's own icon.
enum class BannerFile { Drawn, Missing, NotAnImage, Large };

// `title` is what the bulletin says and `currentTitle` what the wording says by the time of the
// question; the battery image needs them to be equal.
struct IconCase {
    const char* name;
    const char* section;
    const char* title;
    const char* currentTitle; // titleB when SpringBoard asks
    BannerFile file;
    bool awayController;
    const char* image; // the device path of the answer
    double size;       // its width and height in points
};

// Drawn also installs an @2x file, yet the expected path is the plain name.
const char* const battery = "/Library/Application Support/Orlet/batteryBanner.png";
const char* const settings =
    "/System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons/"
    "com.apple.Preferences.png";
// The answer expected for a section other than Orlet's, here com.apple.MobileSMS.
const char* const generic =
    "/System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons/Generic.png";

// The first row meets every condition, and the rows after it change one thing at a time, except
// for the scaled one, which needs both a large image and SBAwayController. The last row has that
// class too, but its image is already 20 points.
const IconCase iconCases[] = {
    {"OrletsWhileTheTitleHolds", "com.apple.Preferences", "Low Battery", "Low Battery",
     BannerFile::Drawn, false, battery, 20},
    {"AnotherSection", "com.apple.MobileSMS", "Low Battery", "Low Battery", BannerFile::Drawn,
     false, generic, 20},
    {"AChangedLevelTitle", "com.apple.Preferences", "Low Battery", "Partially Low Battery",
     BannerFile::Drawn, false, settings, 20},
    {"AMissingFile", "com.apple.Preferences", "Low Battery", "Low Battery", BannerFile::Missing,
     false, settings, 20},
    {"AnUnreadableFile", "com.apple.Preferences", "Low Battery", "Low Battery",
     BannerFile::NotAnImage, false, settings, 20},
    {"ALargeImageWithoutAwayController", "com.apple.Preferences", "Low Battery", "Low Battery",
     BannerFile::Large, false, battery, 30},
    {"ALargeImageScaledOnOldSystems", "com.apple.Preferences", "Low Battery", "Low Battery",
     BannerFile::Large, true, battery, 20},
    {"ADrawnImageIsNotScaled", "com.apple.Preferences", "Low Battery", "Low Battery",
     BannerFile::Drawn, true, battery, 20},
};

// Builds a fresh device folder for each row, starts SpringBoard with Orlet on it and asks a
// bulletin for its icon.
class BulletinIcon : public ::testing::TestWithParam<IconCase> {
protected:
    void SetUp() override {
        // Both folders must exist before the copies. With no options, fs::copy on a directory
        // takes the files directly inside it and leaves out subfolders.
        fs::create_directories(root / orletFolder);
        fs::create_directories(root / sectionFolder);
        fs::copy(fs::path(ORLET_SYSTEM_ASSETS) / "SectionIcons", root / sectionFolder);
        layOut(GetParam().file);
        platform::Profile profile;
        if (GetParam().awayController) profile.adding = {"SBAwayController"};
        platform::setUp(profile, root.string(), "com.apple.springboard");
        // Comes last, when the files, the profile's classes and the process are in place.
        OrletStartup();
    }

    void layOut(BannerFile file) {
        fs::path assets(ORLET_ASSETS);
        fs::path folder = root / orletFolder;
        switch (file) {
        case BannerFile::Drawn:
            for (const char* name : {"batteryBanner.png", "batteryBanner@2x.png"})
                fs::copy(assets / name, folder / name);
            break;
        case BannerFile::Missing:
            break;
        case BannerFile::NotAnImage:
            // The file exists but holds plain text, so finding it is not enough: it has to load as
            // an image.
            std::ofstream(folder / "batteryBanner.png") << "not a picture";
            break;
        case BannerFile::Large: // 30 × 30 points, at scale 1
            fs::copy(assets / "battery.png", folder / "batteryBanner.png");
            break;
        }
    }

    ScratchFolder root{"bulletin-icon"};
};

TEST_P(BulletinIcon, FollowsTheRule) {
    const IconCase& given = GetParam();
    Id bulletin = objc::msgSend<Id>(Id(objc::objc_getClass("BBBulletinRequest")), "new");
    objc::msgSend<void>(bulletin, "setSectionID:", foundation::CFSTR(given.section));
    objc::msgSend<void>(bulletin, "setTitle:", foundation::CFSTR(given.title));
    // Set after the bulletin got its title and before the icon is requested, because the
    // comparison is made at the request.
    state.wording.titleB = foundation::Value(given.currentTitle);

    auto icon = objc::msgSend<Id>(bulletin, "sectionIconImageWithFormat:", 0).as<UIImage>();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->path(), given.image);
    EXPECT_DOUBLE_EQ(icon->size().width, given.size);
    EXPECT_DOUBLE_EQ(icon->size().height, given.size);
    // The quality tells a redrawn image from an untouched one: 5 after scaling from 30 to 20
    // points, 0 otherwise, including the small image on a system with SBAwayController.
    EXPECT_EQ(icon->interpolationQuality(),
              given.file == BannerFile::Large && given.awayController ? 5 : 0);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, BulletinIcon, ::testing::ValuesIn(iconCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
