// Recordings of described screens as animated WebP: frames as lossless as the picture, a frame
// like the one before it merged into that one, the times it was given, one size throughout.

#include "sim/painter/render.h"
#include "sim/painter/webp_recording.h"
#include "testing/device_folder.h"
#include "testing/webp_frames.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

// A screen of 40×30 points with one coloured window at `x`.
sim::ScreenState screenWithSquareAt(double x) {
    sim::ScreenState screen;
    screen.width = 40;
    screen.height = 30;
    screen.scale = 1;
    // The frame, bounds and center describe one 10×10 square and must agree: with x = 10 the frame
    // starts at 10, 5 and the center is 15, 10.
    screen.windows = Json::array({{{"class", "UIWindow"},
                                   {"frame", {x, 5, 10, 10}},
                                   {"bounds", {0, 0, 10, 10}},
                                   {"center", {x + 5, 10}},
                                   {"background", {0.9, 0.2, 0.1, 1}},
                                   {"alpha", 1},
                                   {"children", Json::array()}}});
    return screen;
}

TEST(WebpRecording, StoresEachChangeLosslesslyAndLengthensFramesThatDidNotChange) {
    ScratchFolder folder{"recording"};
    sim::WebpRecording recording;
    // The pictures are kept past finish, because their pixels are compared with the decoded frames
    // at the end.
    std::vector<std::unique_ptr<sim::ScreenPicture>> pictures;
    for (double x : {0, 0, 10, 10, 10, 20})
        pictures.push_back(std::make_unique<sim::ScreenPicture>(screenWithSquareAt(x)));
    for (std::size_t i = 0; i < pictures.size(); ++i)
        recording.addFrame(*pictures[i], static_cast<std::int64_t>(i) * 100);
    recording.finish((folder / "moving.webp").string(), 700);
    EXPECT_EQ(recording.frames(), 3);

    std::optional<WebpAnimation> animation = readWebpAnimation(folder / "moving.webp");
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->width, 40);
    EXPECT_EQ(animation->height, 30);
    EXPECT_EQ(animation->loopCount, 0); // plays again and again
    ASSERT_EQ(animation->frames.size(), 3u);
    // A merged frame ends when the next different picture was added, the last one at the time
    // given to finish. Pictures 0 and 1 are alike, so the first frame runs from 0 to 200; pictures
    // 2 to 4 run to 500; picture 5 runs to 700.
    const int ends[] = {200, 500, 700};
    const std::size_t shown[] = {0, 2, 5}; // the picture each frame shows
    for (std::size_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(animation->frames[frame].end, ends[frame]) << frame;
        std::vector<std::uint32_t> expected = pictures[shown[frame]]->argbPixels();
        int differing = 0;
        // Differences are counted, so a wrong frame gives one failure instead of up to 1200. The
        // pixels lie row by row: x = 3, y = 2 is at 2 * 40 + 3 = 83.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                differing += animation->argbAt(frame, x, y) != expected[y * 40 + x];
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}

TEST(WebpRecording, RefusesAnotherSizeFramesOutOfOrderAndNoFrameAtAll) {
    ScratchFolder folder{"recording"};
    sim::WebpRecording recording;
    recording.addFrame(sim::ScreenPicture(screenWithSquareAt(0)), 0);
    sim::ScreenState turned = screenWithSquareAt(0);
    // Turning 40×30 into 30×40 keeps the pixel count at 1200, so only a comparison of the sides
    // can refuse it.
    std::swap(turned.width, turned.height);
    EXPECT_THROW(recording.addFrame(sim::ScreenPicture(turned), 100), std::runtime_error);
    // The size fits here, but the time equals the first frame's: a time that is merely no earlier
    // is refused too.
    EXPECT_THROW(recording.addFrame(sim::ScreenPicture(screenWithSquareAt(5)), 0),
                 std::runtime_error);
    // The one accepted frame starts at 0, so an end of 0 would leave it no duration.
    EXPECT_THROW(recording.finish((folder / "a.webp").string(), 0), std::runtime_error);
    EXPECT_THROW(sim::WebpRecording().finish((folder / "b.webp").string(), 100),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "a.webp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.webp"));
}

} // namespace
