// orlet-unpack: the build's unpacked copy of a Debian package, kept beside it (NAME.unpacked beside
// NAME.deb), which temporary devices link their files from instead of unpacking the package.

#include "sim/root/packages.h"

#include <CLI/CLI.hpp>
#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Unpacks a Debian package into NAME.unpacked beside NAME.deb, with what it holds"};
    std::string deb;
    std::string architecture;
    app.add_option("package", deb, "the package file")->required();
    app.add_option("--architecture", architecture, "the devices' architecture")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        sim::writeUnpackedCopy(deb, architecture);
    } catch (const std::exception& error) {
        std::cerr << "orlet-unpack: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
