#pragma once

// An animated WebP read back frame by frame with libwebp's animation decoder, for the tests of
// the device's recordings.

#include "testing/files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <webp/demux.h>

struct WebpAnimation {
    int width = 0;
    int height = 0;
    int loopCount = -1;
    struct Frame {
        int end = 0;                    // milliseconds from the start when the frame ends
        std::vector<std::uint8_t> rgba; // the whole canvas as shown, 4 bytes a pixel
    };
    std::vector<Frame> frames;

    // The colour of a pixel of frame `index` as 0xAARRGGBB.
    std::uint32_t argbAt(std::size_t index, int x, int y) const {
        const std::uint8_t* p =
            &frames.at(index).rgba.at(4 * (static_cast<std::size_t>(y) * width + x));
        return std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 |
               p[2];
    }
};

// None when the file is no animated WebP the decoder reads to its end.
inline std::optional<WebpAnimation> readWebpAnimation(const std::filesystem::path& file) {
    std::string bytes = fileText(file);
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return std::nullopt;
    WebPAnimInfo info;
    WebpAnimation animation;
    bool whole = WebPAnimDecoderGetInfo(decoder, &info);
    if (whole) {
        animation.width = static_cast<int>(info.canvas_width);
        animation.height = static_cast<int>(info.canvas_height);
        animation.loopCount = static_cast<int>(info.loop_count);
    }
    while (whole && WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int end = 0;
        whole = WebPAnimDecoderGetNext(decoder, &pixels, &end);
        if (whole)
            animation.frames.push_back(
                {end, std::vector<std::uint8_t>(
                          pixels, pixels + 4 * static_cast<std::size_t>(info.canvas_width) *
                                               info.canvas_height)});
    }
    WebPAnimDecoderDelete(decoder);
    if (!whole) return std::nullopt;
    return animation;
}
