// Recordings of a booted device's screen: `record start FILE.webp [fps=N]` … `record stop`, a
// frame every 1/N s of virtual time showing the screen as the device leaves that instant, frames
// that did not change merged, and the limits of length and frames refused before time passes.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_runner.h"
#include "testing/device_folder.h"
#include "testing/picture_pixels.h"
#include "testing/webp_frames.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <utility>

namespace {

namespace fs = std::filesystem;

class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::execute(device, "device profile=iphone6");
        sim::execute(device, "boot");
    }
    std::string file(const char* name) const { return (folder / name).string(); }

    ScratchFolder folder{"recording"};
    sim::Device device;
};

bool sameFrame(const WebpAnimation& animation, std::size_t a, std::size_t b) {
    return animation.frames.at(a).rgba == animation.frames.at(b).rgba;
}

TEST_F(RecordingDeviceTest, RecordsTheAlertSlidingInAndMergesTheFramesThatDidNotChange) {
    sim::execute(device, "record start " + file("alert.webp"));
    sim::execute(device, "battery level=20");
    sim::execute(device, "wait 1");
    nlohmann::json answer = sim::query(device, "record stop")["record"];
    EXPECT_EQ(answer["file"], file("alert.webp"));
    EXPECT_EQ(answer["width"], 750);
    EXPECT_EQ(answer["height"], 1334);
    EXPECT_EQ(answer["seconds"], 1.0);

    std::optional<WebpAnimation> animation = readWebpAnimation(folder / "alert.webp");
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->width, 750);
    ASSERT_EQ(animation->frames.size(), answer["frames"].get<std::size_t>());
    // The window fades in over 0.2 s: frames at 0, 0.1 and 0.2 s differ, then it stands still
    // and the last frame lasts to the end.
    ASSERT_GE(animation->frames.size(), 3u);
    EXPECT_LT(animation->frames.size(), 10u);
    EXPECT_EQ(animation->frames[0].end, 100);
    EXPECT_EQ(animation->frames[1].end, 200);
    EXPECT_EQ(animation->frames.back().end, 1000);
    for (std::size_t i = 1; i < animation->frames.size(); ++i)
        EXPECT_FALSE(sameFrame(*animation, i - 1, i)) << i;
}

// iOS 9's banner slides down over 0.3 s and back up over the last 0.25 s of its 5 s: the frames
// of both differ one from the next, and the screen between them stands still.
TEST_F(RecordingDeviceTest, RecordsTheBannerSlidingDownAndUp) {
    for (const std::string& line :
         {std::string("prefs bannerMode=1"),
          std::string("post darwin com.brennix.OrletPrefs.Changed"),
          "record start " + file("banner.webp"), std::string("activator"), std::string("wait 6")})
        sim::execute(device, line);
    sim::query(device, "record stop");
    std::optional<WebpAnimation> animation = readWebpAnimation(folder / "banner.webp");
    ASSERT_TRUE(animation);
    auto framesEndingIn = [&](int from, int to) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < animation->frames.size(); ++i)
            if (animation->frames[i].end > from && animation->frames[i].end <= to)
                found.push_back(i);
        return found;
    };
    // A frame lasts until the next that differs from it.
    EXPECT_EQ(framesEndingIn(0, 300).size(), 3u) << "coming down at 0, 0.1 and 0.2 s";
    EXPECT_EQ(framesEndingIn(300, 4800).size(), 1u) << "down from 0.3 s, until it leaves";
    EXPECT_EQ(framesEndingIn(4800, 5000).size(), 2u) << "going up at 4.8 and 4.9 s";
    EXPECT_EQ(animation->frames.back().end, 6000) << "gone at 5 s, the status bar back";
    for (std::size_t i = 1; i < animation->frames.size(); ++i)
        EXPECT_FALSE(sameFrame(*animation, i - 1, i)) << i;
}

// The frame of an instant shows what every line at that instant did; the instant the recording
// stops at is not in it.
TEST_F(RecordingDeviceTest, AFrameShowsTheScreenAsTheDeviceLeavesItsInstant) {
    sim::execute(device, "record start " + file("lowpower.webp") + " fps=4");
    sim::execute(device, "wait 0.25");
    sim::execute(device, "lowpower on"); // the status bar's battery turns yellow
    sim::execute(device, "wait 0.25");
    sim::execute(device, "lowpower off");
    nlohmann::json answer = sim::query(device, "record stop")["record"];
    EXPECT_EQ(answer["frames"], 2);
    EXPECT_EQ(answer["seconds"], 0.5);
    std::optional<WebpAnimation> animation = readWebpAnimation(folder / "lowpower.webp");
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->frames.size(), 2u);
    EXPECT_EQ(animation->frames[0].end, 250);
    EXPECT_EQ(animation->frames[1].end, 500);

    // No time at all: one frame, as long as a frame is; with nothing moving, the file is a still
    // picture.
    sim::execute(device, "record start " + file("still.webp") + " fps=5");
    EXPECT_EQ(sim::query(device, "record stop")["record"]["seconds"], 0.2);
    std::optional<WebpAnimation> still = readWebpAnimation(folder / "still.webp");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->frames.size(), 1u);
}

// A frame is drawn only when what the screen is drawn from changed, so every source of a change
// must reach it: SpringBoard's windows, the status bar, another process's windows in front (the
// pulled-down banner's panel) and an app's under them (Settings). Each frame holds the pixels a
// screenshot of its instant holds.
TEST_F(RecordingDeviceTest, EveryFrameHoldsTheScreenshotOfItsInstant) {
    const char* const lines[] = {
        "battery level=20",
        "lowpower on",
        "tap 5,5",
        "prefs bannerMode=1 pullDown=true",
        "post darwin com.brennix.OrletPrefs.Changed",
        "activator",
        "pulldown",
        "press home",
        "settings",
        "press home",
    };
    sim::execute(device, "record start " + file("sources.webp") + " fps=2");
    std::vector<std::vector<std::uint32_t>> shots;
    for (const char* line : lines) {
        sim::execute(device, line);
        sim::execute(device, "screenshot " + file("shot.png"));
        Surface shot = readPng(folder / "shot.png");
        ASSERT_EQ(cairo_surface_status(shot.get()), CAIRO_STATUS_SUCCESS) << line;
        std::vector<std::uint32_t> pixels;
        for (int row = 0; row < cairo_image_surface_get_height(shot.get()); ++row)
            for (int column = 0; column < cairo_image_surface_get_width(shot.get()); ++column)
                pixels.push_back(pixelValue(shot.get(), column, row) | 0xFF000000);
        // Equal pictures one after another are one frame of the recording.
        if (shots.empty() || shots.back() != pixels) shots.push_back(std::move(pixels));
        sim::execute(device, "wait 0.5");
    }
    sim::query(device, "record stop");
    std::optional<WebpAnimation> animation = readWebpAnimation(folder / "sources.webp");
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->frames.size(), shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        std::size_t differing = 0;
        for (int y = 0; y < animation->height; ++y)
            for (int x = 0; x < animation->width; ++x)
                differing += animation->argbAt(i, x, y) !=
                             shots[i][static_cast<std::size_t>(y) * animation->width + x];
        EXPECT_EQ(differing, 0u) << "frame " << i;
    }
}

TEST_F(RecordingDeviceTest, RefusesRecordingsPastTheirLimitsBeforeTimePasses) {
    struct Case {
        const char* start;
        const char* wait;
        const char* message;
    } cases[] = {
        {"", "wait 60.001", "a recording lasts at most 60 s of virtual time"},
        {" fps=40", "wait 50.1", "a recording holds at most 2000 frames"},
    };
    for (const Case& test : cases) {
        sim::execute(device, "record start " + file("long.webp") + test.start);
        std::int64_t before = device.now();
        try {
            sim::execute(device, test.wait);
            ADD_FAILURE() << test.wait << " was taken";
        } catch (const sim::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(device.now(), before);
        sim::execute(device, "wait 0.5"); // a shorter wait goes on recording
        EXPECT_EQ(sim::query(device, "record stop")["record"]["seconds"], 0.5);
    }
}

TEST_F(RecordingDeviceTest, RefusesBadLines) {
    const std::string lines[] = {
        "record",
        "record pause",
        "record stop",
        "record start " + file("a.png"),
        "record start " + file("a.webp") + " fps=0",
        "record start " + file("a.webp") + " fps=61",
        "record start " + file("a.webp") + " fps=ten",
        "record start " + file("a.webp") + " speed=2",
        "record start " + (folder / "missing" / "a.webp").string(),
    };
    for (const std::string& line : lines)
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
    sim::execute(device, "record start " + file("a.webp"));
    EXPECT_THROW(sim::execute(device, "record start " + file("b.webp")), sim::ScriptError);
    sim::execute(device, "record stop");
    EXPECT_TRUE(fs::exists(folder / "a.webp"));
    EXPECT_FALSE(fs::exists(folder / "b.webp"));
}

// The name is judged again when the file is written: a link placed there while the device
// records is refused, and the file it leads to stays as it was.
TEST_F(RecordingDeviceTest, RefusesALinkPlacedAtItsNameWhileItRecords) {
    std::ofstream(folder / "private.txt") << "private";
    sim::execute(device, "record start " + file("screen.webp"));
    sim::execute(device, "wait 0.2");
    fs::create_symlink("private.txt", folder / "screen.webp");
    try {
        sim::execute(device, "record stop");
        ADD_FAILURE() << "record stop wrote through the link";
    } catch (const sim::ScriptError& error) {
        EXPECT_EQ(std::string(error.what()),
                  file("screen.webp") + " is a link: not writing through it");
    }
    EXPECT_TRUE(fs::is_symlink(folder / "screen.webp"));
    std::ifstream in(folder / "private.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "private");
    // The recording is over; the next one is written.
    sim::execute(device, "record start " + file("next.webp"));
    sim::execute(device, "record stop");
    EXPECT_TRUE(readWebpAnimation(folder / "next.webp"));
}

TEST(Recording, AScriptThatEndsWithTheRecordingOnWritesItAndSaysSo) {
    ScratchFolder folder{"recording"};
    std::string webp = (folder / "left-on.webp").string();
    std::istringstream script("boot\nrecord start " + webp + "\nbattery level=20\nwait 0.3\n");
    std::ostringstream out, err;
    sim::Device device;
    EXPECT_EQ(sim::ScriptRunner(device, out, err).run(script), 0);
    EXPECT_EQ(err.str(), "orlet-sim: the script ended with the recording on; " + webp +
                             " is written as record stop writes it\n");
    std::optional<WebpAnimation> animation = readWebpAnimation(webp);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->frames.back().end, 300);
}

// A script whose end is reached only after `atEnd` has run, as if the user acted while it ran.
class ScriptThen : public std::streambuf {
public:
    ScriptThen(std::string text, std::function<void()> atEnd)
        : text_(std::move(text)), atEnd_(std::move(atEnd)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

private:
    int_type underflow() override {
        if (atEnd_) std::exchange(atEnd_, nullptr)();
        return traits_type::eof();
    }
    std::string text_;
    std::function<void()> atEnd_;
};

// A recording left on whose name became a link is refused as record stop refuses it: a bad line's
// status, the link and what it leads to as they were.
TEST(Recording, AScriptThatEndsWithTheRecordingOnRefusesALinkAtItsName) {
    ScratchFolder folder{"recording"};
    std::ofstream(folder / "private.txt") << "private";
    std::string webp = (folder / "left-on.webp").string();
    ScriptThen text("boot\nrecord start " + webp + "\nwait 0.3\n",
                    [&] { fs::create_symlink("private.txt", webp); });
    std::istream script(&text);
    std::ostringstream out, err;
    sim::Device device;
    EXPECT_EQ(sim::ScriptRunner(device, out, err).run(script), sim::ExitBadScript);
    EXPECT_EQ(err.str(), "orlet-sim: " + webp + " is a link: not writing through it\n");
    EXPECT_TRUE(fs::is_symlink(webp));
    std::ifstream in(folder / "private.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "private");
}

} // namespace
