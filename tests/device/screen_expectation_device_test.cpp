// expect screen on a booted device: the screen against a saved picture that a pixel differs
// from, one of another size, one that is no picture, and pictures saved on purpose.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/picture/pixels.h"
#include "sim/script/expectation.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Drives expect screen against pictures on disk and checks both the verdict and the files left
// beside the saved picture. A test boots the device, writes or saves a PNG into the scratch
// folder, then runs the script line through failure(), which turns a failed expectation into text.
// Whether the line compares or overwrites hangs on the update flag of sim::pictureSettings(),
// which is shared outside the fixture, so the constructor and the destructor both reset it. The
// folder must exist before the device, whose options name it as the script folder.
class ScreenExpectation : public ::testing::Test {
protected:
    // Whatever ORLET_UPDATE_PICTURES says, each test sets what it means.
    ScreenExpectation() : device(options()) { sim::pictureSettings() = {}; }
    // Without this reset a test that stopped while update was true would leave that setting to
    // whatever runs next in the process.
    ~ScreenExpectation() override { sim::pictureSettings() = {}; }

    // Runs inside the constructor's initializer list, so it may touch folder, which is already
    // built, but not device.
    sim::DeviceOptions options() {
        sim::DeviceOptions options;
        options.scriptFolder = folder.string();
        return options;
    }
    // The message of the expectation's failure; empty when it held.
    std::string failure(const std::string& line) {
        // A ScriptError that is not an ExpectationFailed passes through, so a malformed line
        // cannot be mistaken for a failed comparison.
        try {
            sim::execute(device, line);
        } catch (const sim::ExpectationFailed& failed) {
            return failed.what();
        }
        return "";
    }
    void save(const fs::path& file, const sim::Pixels& pixels) {
        std::vector<std::uint8_t> bytes = sim::encodePng(pixels);
        // The stream is a temporary, so it is closed at the end of the statement and the file is
        // complete before the next script line reads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    sim::Pixels pixelsOf(const fs::path& file) { return sim::decodePng(fileBytes(file)); }

    // Members are built in the order declared; below device, the folder would not exist yet when
    // options() asks for its name.
    ScratchFolder folder{"expect-screen"};
    sim::Device device;
};

TEST_F(ScreenExpectation, OnePixelChangedFailsWithItsCountBoxAndDiffPicture) {
    sim::execute(device, "boot");
    sim::execute(device, "battery level=20");
    sim::execute(device, "wait 1");
    sim::pictureSettings().update = true;
    EXPECT_EQ(failure("expect screen saved.png"), "");
    sim::pictureSettings().update = false;
    EXPECT_EQ(failure("expect screen saved.png"), ""); // what was saved holds

    sim::Pixels changed = pixelsOf(folder / "saved.png");
    // Flipping bit 0x40 moves the green channel by exactly 64, up or down, whatever it held. That
    // is why tolerance=64 passes further down: only a difference above the tolerance counts.
    changed.at(120, 345)[1] ^= 0x40;
    save(folder / "saved.png", changed);
    EXPECT_EQ(failure("expect screen saved.png"),
              "expect screen failed: saved.png: 1 pixel differs by more than 0 in the box "
              "120,345,1,1 (x,y,w,h); the screen is in saved.actual.png, the changes in "
              "saved.diff.png");
    sim::Pixels diff = pixelsOf(folder / "saved.diff.png");
    // Counts pure red pixels over the whole diff, so a second marked pixel would show as well as a
    // missing one.
    int red = 0;
    for (int y = 0; y < diff.height; ++y)
        for (int x = 0; x < diff.width; ++x)
            red += diff.at(x, y)[0] == 255 && diff.at(x, y)[1] == 0 && diff.at(x, y)[2] == 0;
    EXPECT_EQ(red, 1);
    EXPECT_EQ(diff.at(120, 345)[0], 255);
    EXPECT_EQ(diff.at(120, 345)[1], 0);
    sim::Pixels actual = pixelsOf(folder / "saved.actual.png");
    EXPECT_NE(actual.rgba, changed.rgba);

    // A tolerance or a region that leaves the pixel out passes, and clears what the failure left.
    EXPECT_EQ(failure("expect screen saved.png tolerance=64"), "");
    EXPECT_FALSE(fs::exists(folder / "saved.diff.png"));
    EXPECT_FALSE(fs::exists(folder / "saved.actual.png"));
    // The region covers columns 0 to 119. The changed pixel is in column 120, one past its edge,
    // though its row 345 is inside.
    EXPECT_EQ(failure("expect screen saved.png region=0,0,120,400"), "");
    EXPECT_THROW(sim::execute(device, "expect screen saved.png region=0,0,5000,10"),
                 sim::ScriptError);

    // Updated on purpose: the screen takes the saved picture's place, and holds again.
    sim::pictureSettings().update = true;
    EXPECT_EQ(failure("expect screen saved.png"), "");
    sim::pictureSettings().update = false;
    // saved.png held the altered pixel until the update; actual was decoded earlier, so it can
    // still be compared although its file has been cleared.
    EXPECT_EQ(pixelsOf(folder / "saved.png").rgba, actual.rgba);
    EXPECT_EQ(failure("expect screen saved.png"), "");
}

TEST_F(ScreenExpectation, ASavedPictureThatCannotServeFailsNamingIt) {
    // Nothing is booted and small.png is not written yet, so the line has neither a screen nor a
    // picture to compare.
    EXPECT_THROW(sim::execute(device, "expect screen small.png"), sim::ScriptError);
    sim::execute(device, "boot");
    // Four by two pixels of four channels make the 32 bytes.
    save(folder / "small.png", sim::Pixels{4, 2, std::vector<std::uint8_t>(32, 255)});
    std::ofstream(folder / "text.png") << "not a picture\n";
    fs::create_directory(folder / "folder.png");
    // The link leads to a readable PNG, so the refusal has to come from its being a link.
    fs::create_symlink(folder / "small.png", folder / "link.png");
    // Opening a FIFO to read normally blocks until a writer comes, so a check made only after
    // opening would hang the test here.
    ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    struct Row {
        const char* file;
        const char* says;
    } rows[] = {
        {"small.png", "the screen is 640x1136 pixels, the saved picture 4x2"},
        {"text.png", "it is not a PNG file"},
        {"folder.png", "it is a folder"},
        {"link.png", "it is a link"},
        {"fifo.png", "it is not a regular file"},
        {"missing.png", "there is no saved picture"},
    };
    for (const Row& row : rows) {
        std::string message = failure(std::string("expect screen ") + row.file);
        EXPECT_NE(message.find(std::string("expect screen failed: ") + row.file), std::string::npos)
            << message;
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    // The largest difference between two channel bytes is 255, so 256 is just out of range; the
    // last region is zero pixels wide.
    for (const char* line :
         {"expect screen", "expect screen a.jpg", "expect screen a.png x=1",
          "expect screen a.png tolerance=256", "expect screen a.png region=1,2,3",
          "expect screen a.png region=0,0,0,5"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
}

} // namespace
