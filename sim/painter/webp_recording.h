#pragma once

// A recording of the screen as an animated WebP, a picture at a time, made with libwebp's
// animation encoder. Frames are lossless, so text stays as sharp as in a screenshot; a frame that
// shows just what the one before it showed is not stored again: the one before lasts longer.

#include "sim/painter/render.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WebPAnimEncoder;

namespace sim {

class WebpRecording final {
public:
    WebpRecording();
    ~WebpRecording();
    WebpRecording(const WebpRecording&) = delete;
    WebpRecording& operator=(const WebpRecording&) = delete;

    // Adds the picture as the screen at `milliseconds` from the start, after the frame before.
    // The first picture sets the recording's size; a later one of another size raises
    // std::runtime_error, as does a failing encoder.
    void addFrame(const ScreenPicture& picture, std::int64_t milliseconds);
    // Ends the animation at `endMilliseconds` and writes it to the file at `hostPath`, which is
    // replaced only once the file is whole. Raises std::runtime_error when it cannot.
    void finish(const std::string& hostPath, std::int64_t endMilliseconds);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // The frames stored: those that differ from the frame before them.
    int frames() const { return frames_; }

private:
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder_;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    std::int64_t last_ = -1; // the last picture's milliseconds
    std::vector<std::uint32_t> previous_;
};

} // namespace sim
