// The simulated device as orlet-sim drives it: boot, a script line of each kind, `show windows`
// over a big alert, screenshots (of one screen, and of two in turn), and the PNG writer alone.

#include "bench/bench_device.h"
#include "sim/device/device.h"
#include "sim/painter/png_file.h"
#include "sim/script/script_commands.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

sim::DeviceOptions options() {
    sim::DeviceOptions options;
    options.binDir = bench::programFolder().string();
    return options;
}

void Boot(benchmark::State& state) {
    for (auto _ : state) {
        sim::Device device(options());
        sim::execute(device, "boot");
    }
}
BENCHMARK(Boot)->Unit(benchmark::kMillisecond)->UseRealTime();

// A booted iPhone 6 with Orlet's window up at 20 %.
struct AlertUp {
    explicit AlertUp(const std::string& deviceLine, int toggles = 5) : device(options()) {
        sim::execute(device, deviceLine);
        std::string list;
        for (const std::string& identifier : bench::switchIdentifiers(toggles))
            list += (list.empty() ? "" : ",") + identifier;
        sim::execute(device, "prefs EnabledIdentifiers=[" + list + "]");
        sim::execute(device, "boot");
        sim::execute(device, "battery level=20");
        sim::execute(device, "wait 0.3");
    }
    sim::Device device;
};

// One line of each kind on a device with its window up. Every line leaves the device as it
// found it, so the same line runs again and again.
const char* const scriptLines[] = {
    "prefs bannerMode=0",                 // setup or later: the preferences file
    "battery level=20",                   // an event carried to SpringBoard
    "wait 0.1",                           // the clock
    "post darwin com.example.nothing",    // a notification to every process
    "slide brightnessSlider 0.5",         // a touch on the alert window
    "show log",                           // a query answered by the device
    "show system",                        // a query answered by SpringBoard
    "expect windows windows.length == 1", // an expectation
};

void ScriptLine(benchmark::State& state) {
    const char* line = scriptLines[state.range(0)];
    state.SetLabel(line);
    AlertUp up("device profile=iphone6");
    for (auto _ : state)
        benchmark::DoNotOptimize(sim::execute(up.device, line));
}
BENCHMARK(ScriptLine)->DenseRange(0, std::size(scriptLines) - 1)->Unit(benchmark::kMicrosecond);

void ShowWindows(benchmark::State& state) {
    AlertUp up("device profile=iphone6", static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sim::query(up.device, "show windows"));
}
BENCHMARK(ShowWindows)->Arg(5)->Arg(500)->Unit(benchmark::kMillisecond);

// Arguments: the screen's width and height in pixels, at the device's scale of 2.
void Screenshot(benchmark::State& state) {
    std::int64_t width = state.range(0), height = state.range(1);
    AlertUp up("device screen=" + std::to_string(width / 2) + "x" + std::to_string(height / 2));
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("orlet-bench-" + std::to_string(getpid()) + ".png");
    for (auto _ : state)
        sim::execute(up.device, "screenshot " + file.string());
    std::filesystem::remove(file);
}
BENCHMARK(Screenshot)->Args({750, 1334})->Args({1242, 2208})->Unit(benchmark::kMillisecond);

// A 1242x2208 screenshot of the lock screen, then one of the home screen (the time given is for
// the two with the lines between): the background a process keeps from one picture of a screen
// for the next is never the other's, so each picture draws its background anew.
void ScreenshotLockedThenNot(benchmark::State& state) {
    AlertUp up("device screen=621x1104");
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("orlet-bench-" + std::to_string(getpid()) + ".png");
    std::string screenshot = "screenshot " + file.string();
    for (auto _ : state) {
        sim::execute(up.device, "lock");
        sim::execute(up.device, screenshot);
        sim::execute(up.device, "unlock");
        sim::execute(up.device, screenshot);
    }
    std::filesystem::remove(file);
}
BENCHMARK(ScreenshotLockedThenNot)->Unit(benchmark::kMillisecond);

void writeOurs(cairo_surface_t* picture, const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    sim::writePngFile(picture, file.get());
}

// Writing a 1242x2208 screenshot's pixels alone: argument 0 is Cairo's own writer (the default
// deflate level, adaptive row filters), 1 the screenshots' writer.
void PngWriter(benchmark::State& state) {
    AlertUp up("device screen=621x1104");
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("orlet-bench-" + std::to_string(getpid()) + ".png");
    sim::execute(up.device, "screenshot " + file.string());
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    for (auto _ : state) {
        if (state.range(0) == 0)
            cairo_surface_write_to_png(picture.get(), file.c_str());
        else
            writeOurs(picture.get(), file);
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(file)) + " bytes");
    std::filesystem::remove(file);
}
BENCHMARK(PngWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
