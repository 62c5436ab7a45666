// Installing many small packages into one device, one after another, as `install` lines do:
// each install should cost about the same however many are installed before it.

#include "sim/root/device_root.h"
#include "sim/root/packages.h"
#include "testing/device_folder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// `count` small packages, each with a plug-in, its filter list and an image, made once.
const std::vector<fs::path>& smallPackages(std::size_t count) {
    static ScratchFolder folder("install-bench");
    static std::vector<fs::path> made;
    while (made.size() < count) {
        std::string name = "com.example.small" + std::to_string(made.size());
        fs::path stage = folder / "stage";
        fs::path plugins = stage / "Library/MobileSubstrate/DynamicLibraries";
        fs::create_directories(plugins);
        fs::create_directories(stage / "DEBIAN");
        std::ofstream(stage / "DEBIAN/control")
            << "Package: " << name << "\nVersion: 1.0\nArchitecture: all\n"
            << "Maintainer: Someone <someone@example.com>\nDescription: small\n";
        std::ofstream(plugins / (name + ".dylib")) << "library";
        std::ofstream(plugins / (name + ".plist")) << "{ Filter = { Bundles = ( a ); }; }";
        fs::create_directories(stage / "Library/Application Support" / name);
        std::ofstream(stage / "Library/Application Support" / name / "icon.png") << "png";
        fs::path deb = folder / (name + ".deb");
        std::string build = "dpkg-deb --root-owner-group -Zgzip --build '" + stage.string() +
                            "' '" + deb.string() + "' >/dev/null";
        if (std::system(build.c_str()) != 0) throw std::runtime_error("dpkg-deb failed");
        fs::remove_all(stage);
        made.push_back(deb);
    }
    return made;
}

// Arguments: how many packages are installed, one after another.
void InstallSmallPackages(benchmark::State& state) {
    const std::vector<fs::path>& debs = smallPackages(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        sim::DeviceRoot root;
        sim::Packages packages(root, "amd64");
        for (std::int64_t i = 0; i < state.range(0); ++i)
            packages.install(debs[static_cast<std::size_t>(i)], sim::Packages::FromCopy::No);
    }
}
BENCHMARK(InstallSmallPackages)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
