// Our blend of a sprite onto the software canvas against SDL's own software copy of the same picture as
// a texture: every alpha, colour and destination, and real art over the real background, to the bit.
#include "sdl_internal.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::sdl::detail::blend_sprite;
using platform::sdl::detail::blend_stretched;
using platform::sdl::detail::surface_ptr;

surface_ptr argb(int w, int h) {
    return surface_ptr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

constexpr SDL_Color white{255, 255, 255, 255};

// The picture (RGBA32, as composed) copied onto `canvas` at (x, y) by SDL's software renderer, and by
// blend_sprite onto a copy, with the same flip and modulation; the count of pixels that differ.
int differing(SDL_Surface* canvas, SDL_Surface* picture, int x, int y, int flip = SDL_FLIP_NONE,
              SDL_Color mod = white) {
    surface_ptr ours(SDL_ConvertSurfaceFormat(canvas, SDL_PIXELFORMAT_ARGB8888, 0));
    surface_ptr pixels(SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0));
    blend_sprite(ours.get(), pixels.get(), x, y, flip, mod);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, picture);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(picture->w),
                        static_cast<float>(picture->h)};
    SDL_RenderCopyExF(r, t, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_RenderFlush(r);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    int n = 0;
    for (int row = 0; row < canvas->h; ++row) {
        const auto* a =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(canvas->pixels) + row * canvas->pitch);
        const auto* b =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ours->pixels) + row * ours->pitch);
        for (int col = 0; col < canvas->w; ++col) n += a[col] != b[col];
    }
    return n;
}

// Column: the picture's alpha; row: its colour, a different one in each channel.
surface_ptr every_alpha_and_colour() {
    surface_ptr picture(SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            auto* p = static_cast<Uint8*>(picture->pixels) + y * picture->pitch + x * 4;
            p[0] = static_cast<Uint8>(y), p[1] = static_cast<Uint8>(255 - y), p[2] = static_cast<Uint8>(y * 7);
            p[3] = static_cast<Uint8>(x);
        }
    return picture;
}

TEST(sprite_blit, every_alpha_colour_and_destination_blends_as_sdl_does) {
    const auto picture = every_alpha_and_colour();
    auto canvas = argb(256 + 9, 256);
    for (int d = 0; d < 256; d += 3) {
        SCOPED_TRACE(d);
        const Uint32 alpha = static_cast<Uint32>(d * 13 % 256);  // translucent destinations too
        SDL_FillRect(canvas.get(), nullptr, alpha << 24 | static_cast<Uint32>(d) * 0x010101u);
        ASSERT_EQ(differing(canvas.get(), picture.get(), d % 10, 0), 0);
    }
}

// SDL blends a tinted or faded copy through another loop than a plain one, and mirrors a flipped one.
TEST(sprite_blit, mirrored_tinted_and_faded_copies_blend_as_sdl_does) {
    struct style {
        const char* name;
        int flip;
        SDL_Color mod;
    };
    const style styles[] = {{"mirrored left to right", SDL_FLIP_HORIZONTAL, white},
                            {"upside down", SDL_FLIP_VERTICAL, white},
                            {"tinted gold", SDL_FLIP_NONE, {212, 175, 55, 255}},
                            {"faded", SDL_FLIP_NONE, {255, 255, 255, 128}},
                            {"tinted, faded and mirrored", SDL_FLIP_HORIZONTAL, {90, 200, 255, 77}},
                            {"nearly invisible", SDL_FLIP_NONE, {255, 255, 255, 1}}};
    const auto picture = every_alpha_and_colour();
    auto canvas = argb(256 + 9, 256);
    for (const auto& st : styles)
        for (int d = 0; d < 256; d += 51) {
            SCOPED_TRACE(std::string(st.name) + " over " + std::to_string(d));
            const Uint32 alpha = static_cast<Uint32>(d * 13 % 256);
            SDL_FillRect(canvas.get(), nullptr, alpha << 24 | static_cast<Uint32>(d) * 0x010101u);
            ASSERT_EQ(differing(canvas.get(), picture.get(), d % 10, 0, st.flip, st.mod), 0);
        }
}

// Every pixel its own colour and alpha, so that neighbours mixed by a stretch differ in every channel.
surface_ptr noise() {
    surface_ptr picture(SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32));
    Uint32 state = 12345;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            state = state * 1664525u + 1013904223u;
            std::memcpy(static_cast<Uint8*>(picture->pixels) + y * picture->pitch + x * 4, &state, 4);
        }
    return picture;
}

// A growing card is drawn scaled: SDL stretches it linearly, then blends the stretched picture.
TEST(sprite_blit, scaled_copies_blend_as_sdl_does) {
    struct scaled {
        const char* name;
        SDL_FRect to;
        SDL_Rect part;  // w 0: the whole picture
        SDL_Color mod;
    };
    const scaled cases[] = {{"shrunk", {10, 20, 180.4f, 150.7f}, {}, white},
                            {"enlarged, at a fraction of a pixel", {3.6f, 7.2f, 300.5f, 290}, {}, white},
                            {"a part of it", {40, 30, 200, 120}, {16, 32, 128, 96}, white},
                            {"faded and tinted", {0, 0, 233, 211}, {}, {212, 175, 55, 160}},
                            {"over the canvas's edge", {-60, 100, 300, 300}, {}, white},
                            {"over the far edges", {200, 250, 300, 290.5f}, {}, white},
                            {"a quarter octave smaller, as a stand-in", {1, 2, 215.3f, 215.3f}, {}, white},
                            {"halved", {7, 9, 128, 128}, {}, white},
                            {"a sliver", {5, 5, 2.5f, 300}, {}, white},
                            {"one pixel", {50, 60, 1, 1}, {}, white},
                            {"from one column", {10, 10, 40, 70}, {100, 0, 1, 256}, white},
                            {"from two pixels", {10, 10, 90, 30}, {30, 40, 2, 1}, {255, 255, 255, 200}},
                            {"over most of the canvas, in bands", {4, 3, 990.5f, 880}, {}, white}};
    constexpr int side = 1000;
    for (const auto& picture : {every_alpha_and_colour(), noise()})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            surface_ptr pixels(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            platform::sdl::detail::scratch_pixels scratch;
            auto sdls = argb(side, side);
            SDL_FillRect(sdls.get(), nullptr, 0xC0336699u);
            surface_ptr ours(SDL_ConvertSurfaceFormat(sdls.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            const SDL_Rect* part = c.part.w ? &c.part : nullptr;
            ASSERT_TRUE(blend_stretched(ours.get(), pixels.get(), part, c.to, c.mod, scratch));
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls.get());
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, picture.get());
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(t, c.mod.a);
            SDL_RenderCopyExF(r, t, part, &c.to, 0, nullptr, SDL_FLIP_NONE);
            SDL_RenderFlush(r);
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);
            int n = 0;
            for (int row = 0; row < side; ++row)
                for (int col = 0; col < side; ++col)
                    n += static_cast<const Uint32*>(sdls->pixels)[row * side + col] !=
                         static_cast<const Uint32*>(ours->pixels)[row * side + col];
            EXPECT_EQ(n, 0);
        }
}

TEST(sprite_blit, real_art_over_the_background_matches_sdl_anywhere_on_the_canvas) {
    const std::string art = std::string(TAROT_SHARE_DIR) + "/assets/";
    const auto load = [&](const std::string& file, int w, int h) {
        SDL_RWops* rw = SDL_RWFromFile((art + file).c_str(), "rb");
        surface_ptr s(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
        if (rw) SDL_RWclose(rw);
        if (!s) ADD_FAILURE() << "cannot load " << file;
        return surface_ptr(s ? SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
    };
    const auto background = load("fon.svg", 720, 1280);
    ASSERT_TRUE(background);
    struct piece {
        const char* file;
        int w, h, x, y;
    };
    // The logo, a card's border (mostly clear, thin translucent edges) and a back, inside the canvas and
    // across each of its edges.
    const piece pieces[] = {{"logo.svg", 720, 700, 0, 0},
                            {"cards/frame.svg", 588, 1001, 66, 140},
                            {"back.svg", 118, 200, -50, 500},
                            {"back.svg", 118, 200, 650, 1200},
                            {"cards/frame.svg", 588, 1001, 300, -400}};
    for (const auto& p : pieces) {
        SCOPED_TRACE(std::string(p.file) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        const auto picture = load(p.file, p.w, p.h);
        ASSERT_TRUE(picture);
        for (const int flip : {SDL_FLIP_NONE, SDL_FLIP_VERTICAL}) {
            surface_ptr canvas(SDL_ConvertSurfaceFormat(background.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            EXPECT_EQ(differing(canvas.get(), picture.get(), p.x, p.y, flip), 0) << "flip " << flip;
        }
    }
}

// The frame onto a window's surface: as SDL's copy with no blending, for the formats X11 windows have;
// any other is left to SDL.
TEST(sprite_blit, the_frame_goes_onto_a_window_as_sdl_copies_it) {
    surface_ptr canvas(SDL_ConvertSurfaceFormat(noise().get(), SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_SetSurfaceBlendMode(canvas.get(), SDL_BLENDMODE_NONE);
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        surface_ptr sdls(SDL_CreateRGBSurfaceWithFormat(0, 300, 270, 32, format));
        SDL_FillRect(sdls.get(), nullptr, 0x12345678u);
        surface_ptr ours(SDL_ConvertSurfaceFormat(sdls.get(), format, 0));
        SDL_Rect at{30, 7, 256, 256};
        SDL_BlitSurface(canvas.get(), nullptr, sdls.get(), &at);
        ASSERT_TRUE(platform::sdl::detail::copy_to_window(ours.get(), canvas.get(), 30, 7));
        EXPECT_EQ(std::memcmp(sdls->pixels, ours->pixels, static_cast<std::size_t>(sdls->pitch) * 270), 0);
    }
    surface_ptr small(SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_RGB888));
    EXPECT_FALSE(platform::sdl::detail::copy_to_window(small.get(), canvas.get(), 0, 0));  // does not fit
    surface_ptr other(SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 16, SDL_PIXELFORMAT_RGB565));
    EXPECT_FALSE(platform::sdl::detail::copy_to_window(other.get(), canvas.get(), 0, 0));
}

// A text's picture kept as runs of ink blends as its pixels would, each kept and blended on its own: ink
// in runs of every length, gaps shorter and longer than a run bridges, ink at both edges of a row, faint
// and opaque pixels, rows with none; whole and faded.
TEST(sprite_blit, a_picture_kept_as_runs_blends_as_its_pixels_one_by_one) {
    constexpr int w = 301, h = 40;
    surface_ptr picture(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(picture.get(), nullptr, 0);
    Uint32 state = 99;
    for (int y = 0; y < h; ++y) {
        if (y % 7 == 3) continue;  // a row with no ink
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < w;) {
            state = state * 1664525u + 1013904223u;
            const int ink = 1 + static_cast<int>(state >> 27) % (y + 2), gap = static_cast<int>(state >> 20) % 40;
            for (int k = x; k < std::min(w, x + ink); ++k) {
                state = state * 1664525u + 1013904223u;
                row[k] = state % 5 == 0 ? (state | 0xFF000000u) : state;  // now and then opaque
            }
            x += ink + (y % 5 == 0 ? 0 : gap);
        }
        row[0] |= 0x01000000u, row[w - 1] |= 0x80000000u;
    }
    platform::sdl::detail::sparse_picture kept;
    kept.assign(static_cast<const Uint32*>(picture->pixels), w, h, picture->pitch);
    for (const Uint8 alpha : {Uint8{255}, Uint8{77}}) {
        SCOPED_TRACE(static_cast<int>(alpha));
        auto canvas = argb(w + 20, h + 10);
        for (int y = 0; y < h + 10; ++y)
            for (int x = 0; x < w + 20; ++x)
                static_cast<Uint32*>(canvas->pixels)[y * (w + 20) + x] =
                    0xFF000000u | static_cast<Uint32>(x * 3 + y * 5) * 0x010305u;
        surface_ptr ours(SDL_ConvertSurfaceFormat(canvas.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        kept.blend_into(ours.get(), 9, 4, alpha);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                platform::sdl::detail::sparse_picture one;
                one.assign(static_cast<const Uint32*>(picture->pixels) + y * w + x, 1, 1, 4);
                one.blend_into(canvas.get(), 9 + x, 4 + y, alpha);
            }
        int n = 0;
        for (int i = 0; i < (w + 20) * (h + 10); ++i)
            n += static_cast<const Uint32*>(canvas->pixels)[i] != static_cast<const Uint32*>(ours->pixels)[i];
        EXPECT_EQ(n, 0);
    }
}

}  // namespace
