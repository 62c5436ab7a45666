// Pictures compared as pixels: the count and box of the pixels that differ, the tolerance and the
// region that narrow them, the picture that marks them, and PNG bytes read back as written.

#include "sim/picture/comparison.h"

#include <gtest/gtest.h>

namespace {

// Opaque grey throughout, four bytes a pixel, so a difference a test finds comes from the byte
// that test changed and not from the fill.
sim::Pixels filled(int width, int height, std::uint8_t grey) {
    sim::Pixels pixels{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        pixels.rgba.insert(pixels.rgba.end(), {grey, grey, grey, 255});
    return pixels;
}

// Alpha is not looked at. A faded grey has three equal channels, so it can't be taken for the
// mark.
bool red(const sim::Pixels& pixels, int x, int y) {
    const std::uint8_t* pixel = pixels.at(x, y);
    return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
}

TEST(PictureComparison, OnePixelChangedIsCountedBoxedAndMarked) {
    sim::Pixels expected = filled(40, 30, 100), actual = expected;
    actual.at(17, 9)[2] = 101; // blue, by one
    // With a tolerance of 0, a step of one in a single channel is enough to count the pixel.
    sim::PictureDifference difference = sim::comparePixels(expected, actual, 0, std::nullopt);
    EXPECT_EQ(difference.count, 1);
    EXPECT_EQ(difference.box, (sim::PixelBox{17, 9, 1, 1}));

    sim::Pixels marked = sim::differencePicture(expected, actual, 0, std::nullopt);
    ASSERT_EQ(marked.width, 40);
    int redPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            redPixels += red(marked, x, y);
    EXPECT_EQ(redPixels, 1);
    EXPECT_TRUE(red(marked, 17, 9));
    // The rest is the picture faded towards white, not the picture itself.
    EXPECT_GT(marked.at(0, 0)[0], 100);
    EXPECT_LT(marked.at(0, 0)[0], 255);
}

TEST(PictureComparison, ToleranceRegionAndBoxOfManyChanges) {
    // The copy is made after expected is filled, since declarators are initialised from left to
    // right.
    sim::Pixels expected = filled(20, 20, 50), actual = expected;
    actual.at(2, 3)[0] = 53;  // 3 off in red
    actual.at(15, 4)[3] = 0;  // transparent: alpha counts
    actual.at(6, 18)[1] = 60; // 10 off in green
    // Boxes are left, top, width and height, in picture coordinates even under a region. Columns 2
    // to 15 and rows 3 to 18 give {2, 3, 14, 16}. A tolerance of 3 still allows the change of
    // exactly 3, which leaves columns 6 to 15 and rows 4 to 18: {6, 4, 10, 15}. No change leaves
    // an empty box.
    struct Row {
        const char* name;
        int tolerance;
        std::optional<sim::PixelBox> region;
        std::int64_t count;
        sim::PixelBox box;
    } rows[] = {
        {"every change", 0, std::nullopt, 3, {2, 3, 14, 16}},
        {"small changes allowed", 3, std::nullopt, 2, {6, 4, 10, 15}},
        {"all allowed", 255, std::nullopt, 0, {}},
        {"region holds one", 0, sim::PixelBox{0, 0, 10, 10}, 1, {2, 3, 1, 1}},
        {"region holds none", 0, sim::PixelBox{7, 7, 5, 5}, 0, {}},
    };
    for (const Row& row : rows) {
        sim::PictureDifference difference =
            sim::comparePixels(expected, actual, row.tolerance, row.region);
        EXPECT_EQ(difference.count, row.count) << row.name;
        EXPECT_EQ(difference.box, row.box) << row.name;
    }
}

TEST(PictureComparison, PngBytesReadBackAsWrittenAndOthersRefused) {
    sim::Pixels pixels = filled(3, 2, 7);
    // Partly transparent on purpose: a detour through premultiplied alpha would round 7 to 4 and
    // bring it back as 8.
    pixels.at(1, 1)[3] = 128;
    sim::Pixels read = sim::decodePng(sim::encodePng(pixels));
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, pixels.rgba);

    std::vector<std::uint8_t> cut = sim::encodePng(pixels);
    cut.resize(cut.size() / 2);
    // No bytes, the signature of another format, and a PNG that stops halfway.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{},
          std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}, cut})
        EXPECT_THROW(sim::decodePng(bytes), sim::PictureError);
    // The picture has 10,000 pixels, one more than the limit passed here.
    EXPECT_THROW(sim::decodePng(sim::encodePng(filled(100, 100, 1)), 9999), sim::PictureError);
}

} // namespace
