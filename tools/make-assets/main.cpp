// make-assets: draws Orlet's own images and switch template bundles into a folder, which the
// simulated device installs as its "/Library/Application Support/Orlet".

#include "images.h"
#include "template_bundles.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>

// A failure while drawing or writing surfaces as an exception and ends the program with status 1.
// Files written before the failure stay in place, since nothing here removes them.
int main(int argc, char** argv) {
    CLI::App app{"Draws Orlet's images (battery, bolt, lowBright, highBright, batteryBanner; each "
                 "also at @2x and @3x) and the four switch template bundles into FOLDER."};
    std::string folder;
    std::string systemFolder;
    app.add_option("folder", folder, "Folder to write into; made when missing")->required();
    app.add_option("--system", systemFolder,
                   "Also draw the platform's own images (the bulletin section icons) into this "
                   "folder");
    std::string paneFolder;
    app.add_option("--pane", paneFolder,
                   "Also draw the icons of Orlet's settings pane into this folder");
    std::string settingsFolder;
    app.add_option("--settings", settingsFolder,
                   "Also draw the icons of the Settings app's own rows into this folder");
    // The macro returns from main when parsing fails or --help was asked for, so no folder is made
    // before the command line is known to be good.
    CLI11_PARSE(app, argc, argv);

    try {
        std::filesystem::create_directories(folder);
        for (const assets::Picture& image : assets::orletImages())
            assets::writePicture(image, folder);
        for (const assets::TemplateBundle& bundle : assets::templateBundles())
            assets::writeTemplateBundle(bundle, folder);
        // An empty string means the option was not given, because each of these variables starts
        // empty and only the parser sets it.
        if (!paneFolder.empty()) std::filesystem::create_directories(paneFolder);
        for (const assets::Picture& image : assets::paneImages()) {
            if (paneFolder.empty()) break;
            assets::writePicture(image, paneFolder);
        }
        if (!settingsFolder.empty()) {
            std::filesystem::create_directories(settingsFolder);
            for (const assets::Picture& image : assets::settingsImages())
                assets::writePicture(image, settingsFolder);
        }
        for (const assets::Picture& image : assets::systemImages()) {
            // The check sits inside the loop, so without --system the list is still obtained but
            // the first pass leaves before touching the disk.
            if (systemFolder.empty()) break;
            std::filesystem::path file = std::filesystem::path(systemFolder) / image.name;
            // An image name here may hold folders of its own: a name "A/b" needs folder A beneath
            // systemFolder before the picture can be written, so the parent is made for each
            // image.
            std::filesystem::create_directories(file.parent_path());
            assets::writePicture(image, systemFolder);
        }
    } catch (const std::exception& error) {
        std::cerr << "make-assets: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
