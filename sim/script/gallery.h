#pragma once

// The gallery of a tour: one HTML page that shows every picture the tour's scripts take (a
// screenshot, or a recording, which plays where its `record stop` is), each with its caption (the
// comment above the lines that led to it), the device it shows, and those script lines. The page
// holds its own style and links the pictures beside it, so it opens from the folder without a
// server.

#include <string>
#include <vector>

namespace sim {

struct GalleryScript {
    std::string name; // as the page names it, such as "tour/tour.sim"
    std::string text;
};

struct GalleryPicture {
    std::string file;                // as the script's screenshot or record start line names it
    std::string caption;             // the comment paragraph nearest above it, without its # marks
    std::string device;              // such as "iPhone 6 (iPhone7,2), iOS 9.3.5, 375×667 points"
    std::vector<std::string> lines;  // the commands since the previous picture, this one's last
    std::vector<std::string> before; // the commands before those
};

// The pictures of one script, in the order it takes them.
std::vector<GalleryPicture> galleryPictures(const std::string& scriptText);

std::string galleryPage(const std::vector<GalleryScript>& scripts);

} // namespace sim
