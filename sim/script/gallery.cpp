/*
 * Turns the text of scripts into one HTML page of the pictures they take, without running them.
 * Each script is read line by line; a `screenshot` or the end of a recording closes a group of
 * lines, which goes with the picture along with its caption and device. The page is then written
 * script by script, and text taken from a script is escaped on its way in. No state passes from
 * one script to the next.
 */
#include "sim/script/gallery.h"

#include "sim/ipc/profiles.h"
#include "sim/words.h"

#include <sstream>
#include <utility>

namespace sim {
namespace {

// Works character by character on the input, so the ampersands it adds are not escaped again: a<b
// comes out as a&lt;b. The double quote is included because the page also puts these texts inside
// quoted attributes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The end also loses the '\r' that getline leaves on a line ending in CRLF: " # Home \r" becomes
// "# Home".
std::string trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t\r");
    return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

// A stream writes 375.0 as 375, where std::to_string would give 375.000000.
std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The device a `device` line chooses, told as a person names it.
std::string deviceText(const std::vector<std::string>& options) {
    const NamedProfile* named = &namedProfiles().front();
    // A copy, so that the options below change this picture's device and not the shared table of
    // profiles.
    platform::Profile profile = named->profile;
    for (const std::string& option : options)
        if (option.rfind("profile=", 0) == 0)
            for (const NamedProfile& candidate : namedProfiles())
                if (candidate.name == option.substr(8)) {
                    named = &candidate;
                    profile = candidate.profile;
                }
    // A second pass, after the profile is settled, lets `ios=` and `model=` win even when they
    // stand before `profile=` on the line.
    for (const std::string& option : options) {
        std::size_t equals = option.find('=');
        std::string key = option.substr(0, equals), value = option.substr(equals + 1);
        if (key == "ios") profile.systemVersion = value;
        if (key == "model") profile.machine = value;
    }
    // Cuts the description before its own iOS version, since the text built below adds the version
    // in force, which `ios=` may have changed. A description without ", iOS" is kept whole.
    std::string model = named->description.substr(0, named->description.find(", iOS"));
    std::string screen = numberText(profile.screenWidth) + "×" + numberText(profile.screenHeight);
    for (const std::string& option : options)
        if (option.rfind("screen=", 0) == 0) {
            // An explicit size replaces the profile's: screen=390x844 is shown as 390×844.
            screen = option.substr(7);
            screen.replace(screen.find('x'), 1, "×");
        }
    return model + " (" + profile.machine + "), iOS " + profile.systemVersion + ", " + screen +
           " points";
}

// The script's opening comment: what the whole script shows.
std::string openingComment(const std::string& scriptText) {
    std::istringstream input(scriptText);
    std::string comment;
    for (std::string line; std::getline(input, line);) {
        line = trimmed(line);
        // Any other line ends the comment, a blank one included, so a second paragraph is left
        // out.
        if (line.rfind('#', 0) != 0) break;
        comment += (comment.empty() ? "" : " ") + trimmed(line.substr(1));
    }
    return comment;
}

} // namespace

// Gathers lines in `since` until one yields a picture, then moves them to `done`. For the lines A,
// screenshot 1, B, screenshot 2, the second picture gets B and screenshot 2 as its own lines, and
// A and screenshot 1 as those before. Lines after the last picture appear nowhere.
std::vector<GalleryPicture> galleryPictures(const std::string& scriptText) {
    std::vector<GalleryPicture> pictures;
    std::vector<std::string> done, since, deviceOptions;
    std::string paragraph, caption = openingComment(scriptText), recording;
    std::istringstream input(scriptText);
    for (std::string line; std::getline(input, line);) {
        line = trimmed(line);
        if (line.rfind('#', 0) == 0) {
            paragraph += (paragraph.empty() ? "" : " ") + trimmed(line.substr(1));
            continue;
        }
        // The first line after a comment, blank or not, makes that paragraph the caption. It stays
        // for each later picture until another paragraph replaces it.
        if (!paragraph.empty()) caption = paragraph;
        paragraph.clear();
        if (line.empty()) continue;
        std::vector<std::string> words;
        try {
            words = splitWords(line);
        } catch (const std::exception&) {
            // A line the device would refuse is shown as it is written.
        }
        // Stored before the words are looked at, so a line that could not be split is shown too.
        since.push_back(line);
        if (words.empty()) continue;
        // A later `device` line replaces the options instead of adding to them; pictures already
        // gathered keep their own device text.
        if (words.front() == "device") deviceOptions.assign(words.begin() + 1, words.end());
        // A recording is shown where it stops, with the lines it recorded.
        if (words.front() == "record" && words.size() >= 2 && words[1] == "start")
            recording = words.size() > 2 ? words[2] : "";
        std::string file;
        if (words.front() == "screenshot" && words.size() == 2) file = words[1];
        // Emptying `recording` means a second stop without a new start yields no picture, just as
        // a start without a file name yields none.
        if (words.front() == "record" && words.size() == 2 && words[1] == "stop")
            file = std::exchange(recording, "");
        if (file.empty()) continue;
        // Must come before the lines join `done`, or the picture would list its own lines as
        // earlier ones too.
        pictures.push_back({file, caption, deviceText(deviceOptions), since, done});
        done.insert(done.end(), since.begin(), since.end());
        since.clear();
    }
    return pictures;
}

// Uses each file name as the script wrote it for the image's source, so a relative name is looked
// up from where the page lies.
std::string galleryPage(const std::vector<GalleryScript>& scripts) {
    std::ostringstream page;
    page << R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Orlet — the tour's pictures</title>
<style>
  body { font: 15px/1.45 system-ui, sans-serif; margin: 0 auto; max-width: 1100px; padding: 24px; background: #f4f4f6; color: #1d1d1f; }
  h1 { font-size: 26px; } h2 { font-size: 17px; margin-top: 36px; font-weight: 600; }
  figure { display: flex; gap: 24px; background: #fff; border-radius: 10px; padding: 16px; margin: 16px 0; box-shadow: 0 1px 3px #0002; }
  figure img { width: 300px; height: auto; border-radius: 6px; box-shadow: 0 0 0 1px #0003; align-self: flex-start; }
  figcaption { flex: 1; } .device { color: #6e6e73; font-size: 13px; }
  pre { font: 12.5px/1.4 monospace; background: #f0f0f3; padding: 8px 10px; border-radius: 6px; white-space: pre-wrap; }
  details summary { cursor: pointer; color: #6e6e73; font-size: 13px; }
</style>
</head>
<body>
<h1>Orlet on the simulated device</h1>
<p>Every picture the tour took, with the device it shows and the script lines that led to it.</p>
)";
    for (const GalleryScript& script : scripts) {
        page << "<h2>" << escaped(openingComment(script.text)) << " <small class=\"device\">"
             << escaped(script.name) << "</small></h2>\n";
        for (const GalleryPicture& picture : galleryPictures(script.text)) {
            page << "<figure>\n<img src=\"" << escaped(picture.file) << "\" alt=\""
                 << escaped(picture.caption) << "\">\n<figcaption>\n<p>" << escaped(picture.caption)
                 << "</p>\n<p class=\"device\">" << escaped(picture.device) << " · "
                 << escaped(picture.file) << "</p>\n";
            // A script's first picture has nothing before it and gets no fold-out.
            if (!picture.before.empty()) {
                page << "<details><summary>the script's lines before these</summary><pre>";
                for (const std::string& line : picture.before)
                    page << escaped(line) << "\n";
                page << "</pre></details>\n";
            }
            page << "<pre>";
            for (const std::string& line : picture.lines)
                page << escaped(line) << "\n";
            page << "</pre>\n</figcaption>\n</figure>\n";
        }
    }
    page << "</body>\n</html>\n";
    return page.str();
}

} // namespace sim
