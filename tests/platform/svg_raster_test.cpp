// Our SVG pictures against SDL_image's: the same nanosvg, drawn in bands of rows side by side, must give
// IMG_LoadSizedSVG_RW's pixels byte for byte, whatever the number of bands, and in the software canvas's
// ARGB8888 what SDL's conversion makes of them.
#include "sdl_internal.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using platform::sdl::detail::rasterise_svg_text;
using platform::sdl::detail::surface_ptr;

surface_ptr sdl_image(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    surface_ptr s(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    return s;
}

std::string read(const std::filesystem::path& path) {
    std::size_t size = 0;
    void* data = SDL_LoadFile(path.string().c_str(), &size);
    if (!data) return {};
    std::string text(static_cast<const char*>(data), size);
    SDL_free(data);
    return text;
}

// The rows that differ, the first of them in `first`.
int differing_rows(const SDL_Surface& a, const SDL_Surface& b, int& first) {
    int n = 0;
    first = -1;
    for (int y = 0; y < a.h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch, static_cast<std::size_t>(a.w) * 4)) {
            if (first < 0) first = y;
            ++n;
        }
    return n;
}

void expect_same(const std::string& name, const std::string& text, int w, int h, int bands,
                 Uint32 format = SDL_PIXELFORMAT_RGBA32) {
    SCOPED_TRACE(name + " at " + std::to_string(w) + "x" + std::to_string(h) + " in " + std::to_string(bands) +
                 " bands, " + SDL_GetPixelFormatName(format));
    surface_ptr want = sdl_image(text, w, h);
    const surface_ptr got = rasterise_svg_text(text, w, h, format, bands);
    ASSERT_EQ(!want, !got);
    if (!want) return;
    if (format != want->format->format) want.reset(SDL_ConvertSurfaceFormat(want.get(), format, 0));
    ASSERT_EQ(got->format->format, format);
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    int first = 0;
    EXPECT_EQ(differing_rows(*got, *want, first), 0) << "first at row " << first;
}

TEST(svg_raster, every_picture_of_the_assets_is_sdl_images_own) {
    const std::filesystem::path assets = std::string(TAROT_SHARE_DIR) + "/assets";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
        if (entry.path().extension() != ".svg") continue;
        ++files;
        const std::string text = read(entry.path());
        // A box of odd sides, so that the fitting rounds and one side falls short of it.
        for (const int bands : {1, 4}) expect_same(entry.path().filename().string(), text, 123, 211, bands);
    }
    EXPECT_GT(files, 40);
}

TEST(svg_raster, bands_of_large_pictures_join_without_a_seam) {
    const std::string assets = std::string(TAROT_SHARE_DIR) + "/assets/";
    struct picture {
        const char* file;
        int w, h, bands;
        Uint32 format;
    };
    // The background at 2x, by the threads there are and in many thin bands; a face and its border at
    // the enlarged size, with bands that start inside their shapes' curves; the logo in bands of one row.
    constexpr Uint32 rgba = SDL_PIXELFORMAT_RGBA32, argb = SDL_PIXELFORMAT_ARGB8888;
    const picture pictures[] = {{"fon.svg", 1440, 2560, 0, argb},     {"fon.svg", 720, 1280, 97, rgba},
                                {"cards/07.svg", 588, 1001, 9, rgba}, {"cards/frame.svg", 588, 1001, 13, argb},
                                {"logo.svg", 360, 350, 350, argb},    {"back.svg", 196, 334, 1000, rgba}};
    for (const auto& p : pictures) expect_same(p.file, read(assets + p.file), p.w, p.h, p.bands, p.format);
}

// SDL_image gives no picture for these too (and keeps what it parsed of the sizeless one, which a leak
// check would count against us).
TEST(svg_raster, text_that_is_no_picture_gives_none) {
    const std::string cases[] = {
        "",
        "not an svg at all",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>",  // no size
        "<svg width=\"0\" height=\"10\"></svg>",
    };
    for (const std::string& text : cases) EXPECT_FALSE(rasterise_svg_text(text, 40, 40)) << text;
}

TEST(svg_raster, odd_pictures_are_drawn_as_sdl_image_draws_them) {
    const std::string cases[] = {
        "<svg width=\"10\" height=\"10\"><rect width=\"4\" height=\"",  // cut short
        "<svg width=\"10\" height=\"10\"><path d=\"M 1e38 1e38 L -1e38 5 Z\" fill=\"#fff\"/></svg>",
        "<svg width=\"10\" height=\"10\"><circle cx=\"nan\" cy=\"5\" r=\"3\"/></svg>",
    };
    for (const std::string& text : cases) expect_same("\"" + text + "\"", text, 40, 40, 3);
}

}  // namespace
