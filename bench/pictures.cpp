// orlet-bench-pictures: the device's pictures compared by what they show, for scripts/bench.
//
//   pixels A B          whether two PNG files hold the same pixels (exit status 1 when not)
//   frames A B          whether two animated WebP files show the same pixels for the same time,
//                       frame by frame (exit status 1 when they do not)
//   dump FILE DIR       writes each frame's canvas to DIR as a PAM file and prints the arguments
//                       that give img2webp the same frames for the same time, one a line
//   settings FILE [S…]  encodes FILE's frames again with each encoder setting given (lossless, as
//                       METHOD,QUALITY[,THREADS[,KMIN,KMAX[,min]]]), printing the size and the time
//                       each took
//
// Frames are compared as they are shown (the whole canvas, for its time on screen), so two files
// that store them differently but show the same thing compare equal.

#include "testing/picture_pixels.h"
#include "testing/webp_frames.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

WebpAnimation readOrExit(const std::string& file) {
    std::optional<WebpAnimation> animation = readWebpAnimation(file);
    if (!animation) {
        std::cerr << "orlet-bench-pictures: " << file << " is no animated WebP\n";
        std::exit(2);
    }
    return std::move(*animation);
}

// A frame as shown for a span of time: consecutive equal canvases are one span, so a file that
// stores a frame again shows the same as one that lets the frame before last longer.
struct Span {
    const std::vector<std::uint8_t>* rgba;
    int end;
};

std::vector<Span> spansOf(const WebpAnimation& animation) {
    std::vector<Span> spans;
    for (const WebpAnimation::Frame& frame : animation.frames)
        if (!spans.empty() && *spans.back().rgba == frame.rgba)
            spans.back().end = frame.end;
        else
            spans.push_back({&frame.rgba, frame.end});
    return spans;
}

int compare(const std::string& first, const std::string& second) {
    WebpAnimation a = readOrExit(first), b = readOrExit(second);
    if (a.width != b.width || a.height != b.height) {
        std::cout << "different sizes: " << a.width << "x" << a.height << " and " << b.width << "x"
                  << b.height << "\n";
        return 1;
    }
    std::vector<Span> x = spansOf(a), y = spansOf(b);
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (*x[i].rgba != *y[i].rgba || x[i].end != y[i].end) {
            std::cout << "frame " << i << " differs ("
                      << (*x[i].rgba != *y[i].rgba ? "pixels" : "time") << ")\n";
            return 1;
        }
    if (x.size() != y.size()) {
        std::cout << x.size() << " frames against " << y.size() << "\n";
        return 1;
    }
    std::cout << "same pixels in all " << x.size() << " frames (" << a.width << "x" << a.height
              << ", " << x.back().end << " ms)\n";
    return 0;
}

int comparePixels(const std::string& first, const std::string& second) {
    Surface a = readPng(first), b = readPng(second);
    for (const auto& [surface, file] : {std::pair{a.get(), &first}, std::pair{b.get(), &second}})
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            std::cerr << "orlet-bench-pictures: " << *file << " is no PNG\n";
            return 2;
        }
    int width = cairo_image_surface_get_width(a.get()),
        height = cairo_image_surface_get_height(a.get());
    if (width != cairo_image_surface_get_width(b.get()) ||
        height != cairo_image_surface_get_height(b.get())) {
        std::cout << "different sizes\n";
        return 1;
    }
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += pixelValue(a.get(), x, y) != pixelValue(b.get(), x, y);
    if (differing) {
        std::cout << differing << " pixels differ\n";
        return 1;
    }
    std::cout << "same pixels (" << width << "x" << height << ")\n";
    return 0;
}

int dump(const std::string& file, const std::string& folder) {
    WebpAnimation animation = readOrExit(file);
    int start = 0, index = 0;
    for (const Span& span : spansOf(animation)) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.pam", index++);
        std::string path = folder + name;
        std::ofstream out(path, std::ios::binary);
        out << "P7\nWIDTH " << animation.width << "\nHEIGHT " << animation.height
            << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        out.write(reinterpret_cast<const char*>(span.rgba->data()),
                  static_cast<std::streamsize>(span.rgba->size()));
        if (!out) {
            std::cerr << "orlet-bench-pictures: cannot write " << path << "\n";
            return 2;
        }
        std::cout << "-d\n" << span.end - start << "\n" << path << "\n";
        start = span.end;
    }
    return 0;
}

struct Setting {
    std::string name;
    int method;  // 0 (quickest) to 6
    int quality; // the lossless encoder's effort, 0 to 100
    int kmin = -1, kmax = -1;
    bool minimizeSize = false;
    int threads = 0; // libwebp's thread_level
};

int settings(const std::string& file, const std::vector<std::string>& given) {
    WebpAnimation animation = readOrExit(file);
    std::vector<Span> spans = spansOf(animation);
    // Each given as METHOD,QUALITY[,THREADS[,KMIN,KMAX[,min]]]; by default img2webp's and a few
    // quicker.
    std::vector<Setting> table;
    for (const std::string& text :
         given.empty() ? std::vector<std::string>{"0,0", "1,0", "2,0", "3,0", "4,75"} : given) {
        Setting setting{text, 0, 0};
        char minimize[8] = "";
        int read =
            std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%7s", &setting.method, &setting.quality,
                        &setting.threads, &setting.kmin, &setting.kmax, minimize);
        if (read < 2) {
            std::cerr << "orlet-bench-pictures: a setting is "
                         "METHOD,QUALITY[,THREADS[,KMIN,KMAX[,min]]]\n";
            return 2;
        }
        setting.minimizeSize = std::string(minimize) == "min";
        table.push_back(setting);
    }
    for (const Setting& setting : table) {
        auto started = std::chrono::steady_clock::now();
        WebPAnimEncoderOptions options;
        WebPAnimEncoderOptionsInit(&options);
        options.anim_params.loop_count = 0;
        options.anim_params.bgcolor = 0xFF000000;
        options.minimize_size = setting.minimizeSize;
        if (setting.kmin >= 0) {
            options.kmin = setting.kmin;
            options.kmax = setting.kmax;
        }
        std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
            WebPAnimEncoderNew(animation.width, animation.height, &options),
            &WebPAnimEncoderDelete);
        WebPConfig config;
        WebPConfigInit(&config);
        config.lossless = 1;
        config.method = setting.method;
        config.quality = static_cast<float>(setting.quality);
        config.thread_level = setting.threads;
        int start = 0;
        for (const Span& span : spans) {
            WebPPicture picture;
            WebPPictureInit(&picture);
            picture.use_argb = 1;
            picture.width = animation.width;
            picture.height = animation.height;
            WebPPictureImportRGBA(&picture, span.rgba->data(), 4 * animation.width);
            WebPAnimEncoderAdd(encoder.get(), &picture, start, &config);
            WebPPictureFree(&picture);
            start = span.end;
        }
        WebPAnimEncoderAdd(encoder.get(), nullptr, start, nullptr);
        WebPData data;
        WebPDataInit(&data);
        WebPAnimEncoderAssemble(encoder.get(), &data);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        std::printf("  %-30s %9zu bytes %8.1f ms\n", setting.name.c_str(), data.size, ms);
        WebPDataClear(&data);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"The device's pictures compared by what they show"};
    app.require_subcommand(1);
    std::string first, second;
    CLI::App* pixelsCommand = app.add_subcommand("pixels", "two PNG files of the same pixels?");
    pixelsCommand->add_option("first", first)->required();
    pixelsCommand->add_option("second", second)->required();
    CLI::App* compareCommand = app.add_subcommand("frames", "the same pixels for the same time?");
    compareCommand->add_option("first", first)->required();
    compareCommand->add_option("second", second)->required();
    CLI::App* dumpCommand = app.add_subcommand("dump", "frames as PAM files, for img2webp");
    dumpCommand->add_option("file", first)->required();
    dumpCommand->add_option("folder", second)->required();
    std::vector<std::string> given;
    CLI::App* settingsCommand = app.add_subcommand("settings", "sizes and times of settings");
    settingsCommand->add_option("file", first)->required();
    settingsCommand->add_option("setting", given, "METHOD,QUALITY[,THREADS[,KMIN,KMAX[,min]]]");
    CLI11_PARSE(app, argc, argv);
    if (pixelsCommand->parsed()) return comparePixels(first, second);
    if (compareCommand->parsed()) return compare(first, second);
    if (dumpCommand->parsed()) return dump(first, second);
    return settings(first, given);
}
