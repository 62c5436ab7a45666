// The PNG writer of the screenshots: what it stores decodes to the pixels Cairo's own writer
// stores, transparent and opaque pictures alike, and a file it cannot write is an error.

#include "sim/painter/png_file.h"
#include "testing/device_folder.h"
#include "testing/files.h"
#include "testing/picture_pixels.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
protected:
    // Every premultiplied value a pixel can hold for each alpha, on a 256-pixel-wide picture: row
    // `alpha`, column `c` holds colour channels min(c, alpha) in three different mixes.
    static Surface everyAlpha() {
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256),
                        &cairo_surface_destroy);
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        // With premultiplied alpha no channel may exceed alpha, hence the min(). At alpha 100 and
        // c = 200, red is 100, green is min(55, 100) = 55 and blue is 155 / 2 = 77.
        for (std::uint32_t alpha = 0; alpha < 256; ++alpha)
            for (std::uint32_t c = 0; c < 256; ++c) {
                std::uint32_t v = std::min(c, alpha), w = std::min(255 - c, alpha);
                std::uint32_t pixel = alpha << 24 | v << 16 | w << 8 | (v + w) / 2;
                // Rows are found by the stride, which Cairo chooses. ARGB32 is a 32-bit value in
                // the machine's byte order, so copying the whole integer is right on any machine.
                std::memcpy(data + alpha * static_cast<std::uint32_t>(stride) + 4 * c, &pixel, 4);
            }
        // Cairo must be told that the pixels were changed without its drawing calls.
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }

    // A drawn opaque picture: a gradient with text-like edges.
    static Surface opaque() { return opaqueOfHeight(97); }
    // Taller than a band of rows the writer deflates at once: two whole and one of a row.
    static Surface tall() { return opaqueOfHeight(257); }
    // The same with one translucent pixel, in its last band.
    static Surface tallTranslucentAtTheEnd() {
        Surface surface = tall();
        cairo_surface_flush(surface.get());
        std::uint32_t pixel = 0x80402010;
        std::memcpy(cairo_image_surface_get_data(surface.get()) +
                        256 * cairo_image_surface_get_stride(surface.get()) + 4 * 300,
                    &pixel, 4);
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }

    static Surface opaqueOfHeight(int height) {
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 301, height),
                        &cairo_surface_destroy);
        cairo_t* cairo = cairo_create(surface.get());
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 301, height);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.1, 0.5, 0.9);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.9, 0.2, 0.1);
        cairo_set_source(cairo, gradient);
        cairo_paint(cairo);
        cairo_set_source_rgba(cairo, 1, 1, 1, 0.6);
        cairo_arc(cairo, 150, 48, 40, 0, 6.3);
        cairo_fill(cairo);
        cairo_pattern_destroy(gradient);
        cairo_destroy(cairo);
        return surface;
    }

    // The ARGB32 pixels the file decodes to, row after row.
    static std::vector<std::uint32_t> decoded(const fs::path& file) {
        Surface image = readPng(file);
        EXPECT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS) << file;
        std::vector<std::uint32_t> pixels;
        // ASSERT cannot be used in a function that returns a value, so an unreadable file is
        // reported above and yields an empty list.
        if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return pixels;
        // Cairo reads a PNG without alpha as RGB24, whose top byte is undefined. Setting it to 255
        // makes files stored with and without an alpha channel comparable.
        bool alpha = cairo_image_surface_get_format(image.get()) == CAIRO_FORMAT_ARGB32;
        for (int y = 0; y < cairo_image_surface_get_height(image.get()); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(image.get()); ++x) {
                std::uint32_t pixel = pixelValue(image.get(), x, y);
                pixels.push_back(alpha ? pixel : pixel | 0xFF000000u);
            }
        return pixels;
    }

    static void write(cairo_surface_t* surface, const fs::path& path) {
        // The pointer closes the file even when writePngFile throws, but it drops fclose's result,
        // so write errors have to be reported before that.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             &std::fclose);
        ASSERT_TRUE(file) << path;
        sim::writePngFile(surface, file.get());
    }

    ScratchFolder folder_{"png"};
};

TEST_F(PngFileTest, DecodesToThePixelsOfCairosOwnWriter) {
    const std::pair<const char*, Surface (*)()> pictures[] = {
        {"every alpha", &everyAlpha},
        {"opaque", &opaque},
        {"bands of rows", &tall},
        {"bands of rows, a translucent pixel in the last", &tallTranslucentAtTheEnd}};
    for (const auto& [what, draw] : pictures) {
        SCOPED_TRACE(what);
        Surface surface = draw();
        fs::path ours = folder_ / "ours.png", cairos = folder_ / "cairos.png";
        write(surface.get(), ours);
        ASSERT_EQ(cairo_surface_write_to_png(surface.get(), cairos.c_str()), CAIRO_STATUS_SUCCESS);
        std::vector<std::uint32_t> expected = decoded(cairos);
        ASSERT_EQ(expected.size(),
                  static_cast<std::size_t>(cairo_image_surface_get_width(surface.get()) *
                                           cairo_image_surface_get_height(surface.get())));
        EXPECT_TRUE(decoded(ours) == expected);
        // The same bytes every time.
        fs::path again = folder_ / "again.png";
        write(surface.get(), again);
        EXPECT_EQ(fileText(again), fileText(ours));
    }
}

TEST_F(PngFileTest, AFileThatCannotBeWrittenIsAnError) {
    Surface surface = opaque();
    // /dev/full is a Linux device that opens normally and fails each write as if the disk were
    // full, so the error arises while writing and not on opening.
    EXPECT_THROW(write(surface.get(), "/dev/full"), std::runtime_error);
    // The path is writable this time; the A8 surface, which holds only alpha, is what the writer
    // must refuse.
    Surface empty(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4), &cairo_surface_destroy);
    EXPECT_THROW(write(empty.get(), folder_ / "a8.png"), std::runtime_error);
}

} // namespace
