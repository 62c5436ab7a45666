#include "sim/painter/webp_recording.h"

#include "sim/host_files.h"

#include <limits>
#include <stdexcept>
#include <webp/encode.h>
#include <webp/mux.h>

namespace sim {
namespace {

// The longest a recording can be in milliseconds, as the encoder's timestamps take it.
constexpr std::int64_t latestTimestamp = std::numeric_limits<int>::max();

// Refuses a time the encoder's int cannot hold instead of letting it wrap; the limit is a little
// under 25 days.
int timestamp(std::int64_t milliseconds) {
    if (milliseconds < 0 || milliseconds > latestTimestamp)
        throw std::runtime_error("a recording's frame at " + std::to_string(milliseconds) +
                                 " ms is out of range");
    return static_cast<int>(milliseconds);
}

// Lossless with the encoder's quickest method, at three quarters of its effort: measured on the
// frames of Orlet's alert coming in (whole 750x1334 frames), the quickest effort makes a file 1.37
// times what img2webp's default (method 4) makes, this one 1.25 times for 13 ms more a frame, and
// full effort 1.23 times for 30 ms more. Every slower method takes over 110 ms a frame (1.06 times
// at method 1, 1.03 at 2), more than the rest of a recording's work together.
WebPConfig frameConfig() {
    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 0))
        throw std::runtime_error("libwebp has no lossless encoder");
    config.quality = 75;
    config.thread_level = 0; // the same file, byte for byte, every run
    return config;
}

// Frees the pixel memory on every way out of addFrame, exceptions included. It cannot be copied,
// as two owners would free the same memory.
struct PictureBuffer {
    WebPPicture picture;
    PictureBuffer() {
        if (!WebPPictureInit(&picture)) throw std::runtime_error("libwebp of another version");
    }
    ~PictureBuffer() { WebPPictureFree(&picture); }
    PictureBuffer(const PictureBuffer&) = delete;
    PictureBuffer& operator=(const PictureBuffer&) = delete;
};

} // namespace

// The encoder stays null until the first frame, as its size is not known before.
WebpRecording::WebpRecording() : encoder_(nullptr, &WebPAnimEncoderDelete) {}

WebpRecording::~WebpRecording() = default;

void WebpRecording::addFrame(const ScreenPicture& screen, std::int64_t milliseconds) {
    // last_ starts at -1, so a first frame at 0 passes, while a second one at the same time does
    // not.
    if (milliseconds <= last_)
        throw std::runtime_error("a recording's frames come one after another in time");
    if (!encoder_) {
        width_ = screen.pixelWidth();
        height_ = screen.pixelHeight();
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options))
            throw std::runtime_error("libwebp of another version");
        options.anim_params.loop_count = 0; // plays again and again
        options.anim_params.bgcolor = 0xFF000000;
        encoder_.reset(WebPAnimEncoderNew(width_, height_, &options));
        if (!encoder_) throw std::runtime_error("cannot start a WebP animation");
    }
    if (screen.pixelWidth() != width_ || screen.pixelHeight() != height_)
        throw std::runtime_error(
            "the screen changed size from " + std::to_string(width_) + "×" +
            std::to_string(height_) + " to " + std::to_string(screen.pixelWidth()) + "×" +
            std::to_string(screen.pixelHeight()) + " pixels: a recording keeps one size");
    std::vector<std::uint32_t> pixels = screen.argbPixels();
    // Checked before last_ changes, so a time out of range leaves the recording's clock where it
    // was.
    int at = timestamp(milliseconds);
    last_ = milliseconds;
    // A repeated picture has still moved last_. With pictures at 0, 100 and 200 ms of which the
    // first two are equal, the encoder gets those at 0 and 200, and the first lasts 200 ms.
    if (frames_ > 0 && pixels == previous_) return;
    PictureBuffer buffer;
    // This must be set before the allocation, which otherwise makes YUV planes and no argb buffer.
    buffer.picture.use_argb = 1;
    buffer.picture.width = width_;
    buffer.picture.height = height_;
    if (!WebPPictureAlloc(&buffer.picture)) throw std::runtime_error("out of memory for a frame");
    // Copied row by row because the encoder's rows may be longer than the picture is wide.
    for (int row = 0; row < height_; ++row)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * width_, width_,
                    buffer.picture.argb +
                        static_cast<std::ptrdiff_t>(row) * buffer.picture.argb_stride);
    WebPConfig config = frameConfig();
    if (!WebPAnimEncoderAdd(encoder_.get(), &buffer.picture, at, &config))
        throw std::runtime_error(std::string("cannot encode a frame: ") +
                                 WebPAnimEncoderGetError(encoder_.get()));
    // Kept once the encoder has taken the frame, so the next comparison is with a stored picture.
    previous_ = std::move(pixels);
    ++frames_;
}

void WebpRecording::finish(const std::string& hostPath, std::int64_t endMilliseconds) {
    if (!encoder_) throw std::runtime_error("a recording without a frame cannot be written");
    if (endMilliseconds <= last_) throw std::runtime_error("a recording ends after its last frame");
    // A null frame marks the end and gives the last stored frame its length: one at 200 ms with
    // the end at 500 lasts 300 ms.
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, timestamp(endMilliseconds), nullptr))
        throw std::runtime_error(std::string("cannot end the animation: ") +
                                 WebPAnimEncoderGetError(encoder_.get()));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_.get(), &data))
        throw std::runtime_error(std::string("cannot assemble the animation: ") +
                                 WebPAnimEncoderGetError(encoder_.get()));
    // Owns the assembled bytes from here on, so they are freed even if the writing throws.
    std::unique_ptr<WebPData, void (*)(WebPData*)> owned(&data, &WebPDataClear);
    replaceRegularFile(hostPath, [&](std::FILE* file) -> std::string {
        // The flush pushes out what stdio still holds, so a full disk is noticed here and not
        // after the file has been taken as whole.
        if (std::fwrite(data.bytes, 1, data.size, file) != data.size || std::fflush(file) != 0)
            return "cannot write the recording";
        return "";
    });
}

} // namespace sim
