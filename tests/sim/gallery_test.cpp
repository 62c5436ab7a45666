// The tour's gallery: what each picture is captioned with, the device it shows and the lines that
// led to it, and a page that holds the script's text safely.

#include "sim/script/gallery.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* tourScript = R"(# The whole tour.
# Two lines of it.
device profile=iphone5s ios=10.3.1
boot

# The battery falls.
battery level=20
wait 1
screenshot one.png
tap 5,5
screenshot two.png
# A comment after the last picture.
show log
)";

TEST(GalleryTest, CaptionsDevicesAndLinesOfEachPicture) {
    std::vector<sim::GalleryPicture> pictures = sim::galleryPictures(tourScript);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].file, "one.png");
    EXPECT_EQ(pictures[0].caption, "The battery falls.");
    EXPECT_EQ(pictures[0].device, "iPhone 5s (iPhone6,2), iOS 10.3.1, 320×568 points");
    EXPECT_EQ(pictures[0].lines,
              (std::vector<std::string>{"device profile=iphone5s ios=10.3.1", "boot",
                                        "battery level=20", "wait 1", "screenshot one.png"}));
    EXPECT_TRUE(pictures[0].before.empty());
    // No new comment: the picture keeps the caption of the lines before it.
    EXPECT_EQ(pictures[1].caption, "The battery falls.");
    EXPECT_EQ(pictures[1].lines, (std::vector<std::string>{"tap 5,5", "screenshot two.png"}));
    EXPECT_EQ(pictures[1].before.size(), 5u);

    std::vector<sim::GalleryPicture> plain = sim::galleryPictures("# Only this.\nboot\n"
                                                                  "screenshot a.png\n");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].caption, "Only this.");
    EXPECT_EQ(plain[0].device, "iPhone 5s (iPhone6,2), iOS 9.3.5, 320×568 points");
}

// A recording is shown where it stops, with every line it recorded; a stop without a start, or a
// recording never stopped, shows nothing.
TEST(GalleryTest, ARecordingIsAPictureWhereItStops) {
    std::vector<sim::GalleryPicture> pictures = sim::galleryPictures(R"(boot
record stop
# The alert comes.
record start alert.webp fps=20
battery level=20
wait 1
record stop
screenshot after.png
record start never-stopped.webp
wait 1
)");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].file, "alert.webp");
    EXPECT_EQ(pictures[0].caption, "The alert comes.");
    EXPECT_EQ(pictures[0].lines,
              (std::vector<std::string>{"boot", "record stop", "record start alert.webp fps=20",
                                        "battery level=20", "wait 1", "record stop"}));
    EXPECT_EQ(pictures[1].file, "after.png");
    EXPECT_NE(sim::galleryPage({{"r.sim", "boot\nrecord start a.webp\nrecord stop\n"}})
                  .find("<img src=\"a.webp\""),
              std::string::npos);
}

TEST(GalleryTest, PageLinksEveryPictureAndEscapesTheScript) {
    std::string page = sim::galleryPage(
        {{"tour.sim", tourScript},
         {"odd.sim", "# <b>&\"\nboot\nscreenshot \"a<b>.png\"\nprefs x='<script>'\n"}});
    for (const char* part :
         {"<img src=\"one.png\"", "<img src=\"two.png\"", "<img src=\"a&lt;b&gt;.png\"",
          "&lt;b&gt;&amp;&quot;", "The whole tour. Two lines of it."})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

} // namespace
