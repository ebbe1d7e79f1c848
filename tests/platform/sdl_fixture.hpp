// The SDL backend under test: a headless backend with real fonts, small SVGs and pixel helpers, and
// a window on the offscreen driver.
#pragma once

#include "platform/runtime.hpp"
#include "platform/sdl_backend.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAROT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAROT_TEST_ASAN 1
#endif
#endif

namespace sdl_testing {

using platform::colour;
using platform::make_colour_rgb;
namespace fs = std::filesystem;

inline const std::string share_dir = TAROT_SHARE_DIR;
inline const std::string regular_font = share_dir + "/fonts/EBGaramond12-Regular.otf";
inline const std::string italic_font = share_dir + "/fonts/EBGaramond12-Italic.otf";

inline constexpr colour gold = 4238029;  // 205, 170, 64
inline constexpr colour red = 255, blue = 16711680, white = 16777215, black = 0;
inline constexpr colour indigo = make_colour_rgb(36, 27, 79);

// A 40 x 20 picture: red left half, blue right half, a green band over the top quarter.
inline const char* const three_colour_svg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'>"
    "<rect x='0' y='0' width='20' height='20' fill='#ff0000'/>"
    "<rect x='20' y='0' width='20' height='20' fill='#0000ff'/>"
    "<rect x='0' y='0' width='40' height='5' fill='#00ff00'/></svg>";
inline const char* const dark_svg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' "
    "fill='#202020'/></svg>";

struct rgb {
    int r = 0, g = 0, b = 0;
    bool near(rgb o, int tol) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
    int max() const { return std::max({r, g, b}); }
    bool operator==(const rgb&) const = default;
};
inline rgb of(colour c) { return {c & 255, (c >> 8) & 255, (c >> 16) & 255}; }
inline rgb of_pixel(unsigned p) { return {int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255)}; }
inline std::ostream& operator<<(std::ostream& os, rgb c) {
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

struct box {
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;  // inclusive
    bool empty() const { return r < 0; }
};

// The characters (code points) of valid UTF-8, each as its own string.
inline std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

class sdl_backend_test : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("sdl_backend_test_" + std::to_string(getpid()) + "_" + info->name());
        fs::create_directories(dir_);
        platform::sdl::options o;
        o.headless = true;
        gfx = std::make_unique<platform::sdl::sdl_backend>(o);
        gfx->define_font(0, {"f_norm", regular_font, 30});
        gfx->define_font(1, {"f_norm_italic", italic_font, 30});
        gfx->define_font(3, {"f_norm_bold", regular_font, 30, true});  // the Regular emboldened
        gfx->begin_frame();
    }
    void TearDown() override {
        gfx.reset();
        fs::remove_all(dir_);
    }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // The three-colour picture as a sprite of w x h, origin at its centre.
    void define_three_colour(int id, int w, int h) {
        platform::sprite_def d;
        d.name = "three";
        d.width = w;
        d.height = h;
        d.xorigin = w / 2.0;
        d.yorigin = h / 2.0;
        d.frames = {{platform::svg_layer{write("three.svg", three_colour_svg), 0, 0, double(w), double(h)}}};
        gfx->define_sprite(id, d);
    }

    // White stripes 4 px wide, 4 apart, on a clear 400 x 200 sprite.
    platform::sprite_def stripes() {
        std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 200'>";
        for (int x = 0; x < 400; x += 8)
            svg += "<rect x='" + std::to_string(x) + "' y='0' width='4' height='200' fill='#ffffff'/>";
        svg += "</svg>";
        platform::sprite_def d;
        d.name = "stripes";
        d.width = 400;
        d.height = 200;
        d.frames = {{platform::svg_layer{write("stripes.svg", svg), 0, 0, 400, 200}}};
        return d;
    }

    rgb at(int x, int y) { return of_pixel(gfx->pixel(x, y)); }

    // Bounds of the pixels of the finished frame inside [x0, x1) x [y0, y1) brighter than `floor`.
    box ink(int x0, int y0, int x1, int y1, int floor = 24) {
        box k;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y).max() > floor) {
                    k.l = std::min(k.l, x), k.r = std::max(k.r, x);
                    k.t = std::min(k.t, y), k.b = std::max(k.b, y);
                }
        return k;
    }

    void next_frame() {
        gfx->end_frame();
        gfx->begin_frame();
    }

    fs::path dir_;
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
};

// A window on SDL's offscreen driver: the letterboxed window path, with whatever renderer the machine
// offers (OpenGL through EGL where there is one, else the software fallback).
class sdl_window_test : public sdl_backend_test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a real window, even outside ctest
        sdl_backend_test::SetUp();
#ifdef TAROT_TEST_ASAN
        // Mesa's GL drivers leak at exit, and the leak checker would lay it at our door: under the
        // sanitizers the window gets SDL's software renderer, still drawing into canvas textures.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // nor GL behind the window's own surface
#endif
        platform::sdl::options o;
        o.headless = false;
        windowed = std::make_unique<platform::sdl::sdl_backend>(o);
        windowed->define_font(0, {"f_norm", regular_font, 30});
        for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        windowed.reset();
        sdl_backend_test::TearDown();
    }
    std::unique_ptr<platform::sdl::sdl_backend> windowed;
    SDL_Window* window = nullptr;
};

}  // namespace sdl_testing
