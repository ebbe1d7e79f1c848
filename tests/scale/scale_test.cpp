// The app drawn at other output sizes, headless: the layout stays that of the logical canvas, and the
// pixels are the 1x picture at a finer (or coarser) grain, not the 1x picture resampled.
//
//   a run at one output size
//   pictures: resampling, difference, edge energy
//   1x against 2x and 0.8x
//   resizing again and again
#include "platform/assets.hpp"
#include "platform/dump.hpp"
#include "platform/random.hpp"
#include "platform/runtime.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "screens/screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string share_dir = TAROT_SHARE_DIR;
constexpr int canvas_w = 720, canvas_h = 1280;

// ==== a run at one output size =====================================================================

// Luminance of a picture, row by row.
struct picture {
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x]; }
};

picture grab(platform::sdl::sdl_backend& gfx) {
    picture p{gfx.frame_width(), gfx.frame_height(), {}};
    p.v.reserve(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const unsigned c = gfx.pixel(x, y);
            p.v.push_back(0.299f * (c & 255) + 0.587f * ((c >> 8) & 255) + 0.114f * ((c >> 16) & 255));
        }
    return p;
}

// A whole reading of past-present-future, its interpretation list shown, then the first card's
// description opened from its slot.
const char* const reading =
    "wait 3\n"
    "tap 360 780\ntap 360 780\ntap 360 910\nwait 1\n"  // ГАДАТЬ, СИТУАЦИЯ, П-Н-Б
    "tap 140 360\nwait 1\ntap 270 360\nwait 10\ntap 700 1270\n"
    "tap 360 360\ntap 270 610\nwait 10\ntap 700 1270\n"
    "tap 580 360\ntap 440 360\nwait 10\ntap 700 1270\n"
    "wait 60\nshot spread.png\n"
    "tap 140 360\nwait 30\nshot viewer.png\n";

struct app_run {
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
    std::unique_ptr<platform::runtime> r;
    std::map<std::string, picture> shots;
    std::map<std::string, std::string> dumps;

    app_run(int w, int h) {
        platform::random_fix(11);  // the same decks at every size
        platform::sdl::options o;
        o.headless = true;
        o.output_w = w;
        o.output_h = h;
        gfx = std::make_unique<platform::sdl::sdl_backend>(o);
        platform::install_assets(platform::read_manifest(share_dir + "/assets/manifest.txt", share_dir + "/assets",
                                                         share_dir + "/fonts"),
                                 *gfx);
        r = std::make_unique<platform::runtime>(*gfx);
        tarot::add_screens(*r);
        r->start("r_loader");
    }
    ~app_run() {
        r.reset();
        gfx.reset();
    }
    void play(const std::string& script) {
        const auto commands = platform::parse_script(script);
        const int played = platform::play_script(*r, commands, [&](const std::string& name) {
            shots[name] = grab(*gfx);
            // Positions: the objects with their fields; globals may carry over from an earlier run.
            const std::string all = platform::dump_json(*r);
            dumps[name] = all.substr(std::min(all.size(), all.find("\"objects\"")));
        });
        EXPECT_EQ(played, platform::script_frames(commands)) << "the app quit before the script's end";
    }
};

// ==== pictures: resampling, difference, edge energy =================================================

// Each output pixel the mean of the source pixels it covers, in part or whole (a box filter).
picture box_down(const picture& p, int w, int h) {
    picture out{w, h, std::vector<float>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    const double kx = double(p.w) / w, ky = double(p.h) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0, area = 0;
            const double x0 = x * kx, x1 = (x + 1) * kx, y0 = y * ky, y1 = (y + 1) * ky;
            for (int sy = static_cast<int>(y0); sy < std::min<double>(y1, p.h); ++sy)
                for (int sx = static_cast<int>(x0); sx < std::min<double>(x1, p.w); ++sx) {
                    const double a = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                                     (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
                    sum += a * p.at(sx, sy);
                    area += a;
                }
            out.v[static_cast<std::size_t>(y) * w + x] = static_cast<float>(sum / area);
        }
    return out;
}

// Bilinear, pixel centres on pixel centres: what a window scaling the canvas shows.
picture bilinear(const picture& p, int w, int h) {
    picture out{w, h, std::vector<float>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = std::clamp((x + 0.5) * p.w / w - 0.5, 0.0, p.w - 1.0);
            const double fy = std::clamp((y + 0.5) * p.h / h - 0.5, 0.0, p.h - 1.0);
            const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
            const int x1 = std::min(x0 + 1, p.w - 1), y1 = std::min(y0 + 1, p.h - 1);
            const double ax = fx - x0, ay = fy - y0;
            out.v[static_cast<std::size_t>(y) * w + x] =
                static_cast<float>((p.at(x0, y0) * (1 - ax) + p.at(x1, y0) * ax) * (1 - ay) +
                                   (p.at(x0, y1) * (1 - ax) + p.at(x1, y1) * ax) * ay);
        }
    return out;
}

// A band of the canvas, in logical pixels: [top, bottom) over the whole width.
struct band {
    double top, bottom;
};

double mean_difference(const picture& a, const picture& b, band in) {
    const int y0 = static_cast<int>(in.top * a.h / canvas_h), y1 = static_cast<int>(in.bottom * a.h / canvas_h);
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a.w; ++x) sum += std::abs(a.at(x, y) - b.at(x, y));
    return sum / (double(y1 - y0) * a.w);
}

// The mean absolute Laplacian: how much fine detail, such as the edges of glyphs, a picture holds.
double edge_energy(const picture& p, band in) {
    const int y0 = std::max(1, static_cast<int>(in.top * p.h / canvas_h));
    const int y1 = std::min(p.h - 1, static_cast<int>(in.bottom * p.h / canvas_h));
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 1; x < p.w - 1; ++x)
            sum += std::abs(4 * p.at(x, y) - p.at(x - 1, y) - p.at(x + 1, y) - p.at(x, y - 1) - p.at(x, y + 1));
    return sum / (double(y1 - y0) * (p.w - 2));
}

// The picture moved right by a pixel: what a layout one pixel off would look like.
picture shifted(const picture& p) {
    picture out = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 1; x < p.w; ++x) out.v[static_cast<std::size_t>(y) * p.w + x] = p.at(x - 1, y);
    return out;
}

// Where the text is: the interpretation list below the spread, and the description's first section.
const band spread_text{840, 1100}, viewer_text{820, 1280};

// ==== 1x against 2x and 0.8x ========================================================================

class scale_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const auto& [w, h] : {std::pair{720, 1280}, {1440, 2560}, {576, 1024}}) {
            app_run run(w, h);
            run.play(reading);
            ASSERT_EQ(run.shots.size(), 2u);
            shots[w] = run.shots;
            dumps[w] = run.dumps;
        }
    }
    static void TearDownTestSuite() {
        shots.clear();
        dumps.clear();
    }
    static inline std::map<int, std::map<std::string, picture>> shots;  // by output width, then state
    static inline std::map<int, std::map<std::string, std::string>> dumps;
};

TEST_F(scale_test, every_object_keeps_its_logical_position_at_every_scale) {
    for (const char* state : {"spread.png", "viewer.png"}) {
        SCOPED_TRACE(state);
        ASSERT_FALSE(dumps[720][state].empty());
        EXPECT_EQ(dumps[1440][state], dumps[720][state]);
        EXPECT_EQ(dumps[576][state], dumps[720][state]);
    }
}

// Each output size against 1x, for both states. The box-filtered larger picture must match the smaller
// one far more closely than the smaller picture matches itself moved by one of its pixels (a layout off
// by a pixel); what is left are glyph and sprite edges rounded to each size's own grid. And the picture
// drawn at its own size must hold more fine detail than the 1x canvas resampled to it, as a window
// used to show it.
TEST_F(scale_test, each_size_holds_the_1x_picture_at_its_own_grain) {
    struct size_case {
        int width;
        double most_whole, most_text;  // of the difference a one-pixel move makes
        double min_detail;             // edge energy over that of the resampled 1x canvas
    };
    struct state_case {
        const char* state;
        band text;
    };
    // Shrunk, glyphs of 24 px are not box-filtered glyphs of 30 px: their stems fall on their own pixels,
    // so they differ more. And the 1x canvas shrunk by resampling is not blurred as an enlarged one is;
    // it keeps some false detail of its own, so less is asked there.
    for (const size_case z : {size_case{1440, 0.6, 0.4, 1.5}, size_case{576, 0.75, 0.65, 1.15}}) {
        for (const state_case c : {state_case{"spread.png", spread_text}, state_case{"viewer.png", viewer_text}}) {
            SCOPED_TRACE(testing::Message() << z.width << " " << c.state);
            const picture& one = shots[720][c.state];
            const picture& other = shots[z.width][c.state];
            ASSERT_EQ(other.w, z.width);
            ASSERT_EQ(other.h, z.width * canvas_h / canvas_w);
            const picture& big = z.width > 720 ? other : one;
            const picture& small = z.width > 720 ? one : other;
            const picture down = box_down(big, small.w, small.h);
            const picture moved = shifted(small);
            const double whole = mean_difference(down, small, {0, 1280});
            const double text = mean_difference(down, small, c.text);
            const double whole_moved = mean_difference(moved, small, {0, 1280});
            const double text_moved = mean_difference(moved, small, c.text);
            EXPECT_LT(whole, z.most_whole * whole_moved);
            EXPECT_LT(text, z.most_text * text_moved);
            const double crisp = edge_energy(other, c.text);
            const double resampled = edge_energy(bilinear(one, other.w, other.h), c.text);
            EXPECT_GE(crisp, z.min_detail * resampled);
            std::printf(
                "%s at %d px: box-filtered difference %.2f (text %.2f), one pixel off %.2f (text %.2f); "
                "edge energy %.2f against %.2f resampled from 1x: %.2fx\n",
                c.state, z.width, whole, text, whole_moved, text_moved, crisp, resampled, crisp / resampled);
        }
    }
}

// ==== resizing again and again ======================================================================

TEST(scale_resize, caches_stay_within_their_cap_and_draw_the_same_after_200_resizes) {
    app_run run(720, 1280);
    run.play(std::string(reading));
    const picture before = run.shots["viewer.png"];
    const auto cap = platform::sdl::sdl_backend::cache_cap;
    std::size_t most = 0;
    for (int i = 0; i < 200; ++i) {
        // Scales from 0.5 to 2 and back, never the same twice in a row, each a frame of its own.
        const double s = 0.5 + 1.5 * std::abs(std::sin(i * 0.37));
        run.gfx->resize(static_cast<int>(canvas_w * s), static_cast<int>(canvas_h * s));
        run.r->run_frame();
        most = std::max(most, run.gfx->cache_bytes());
    }
    run.gfx->resize(canvas_w, canvas_h);
    run.play("wait 10\nshot again.png\n");  // long enough for steady scales to be composed exactly
    EXPECT_LE(run.gfx->cache_bytes(), cap);
    std::printf("caches after 200 resizes: %.1f MB (cap %.0f MB, most seen after a frame %.1f MB)\n",
                run.gfx->cache_bytes() / 1048576.0, cap / 1048576.0, most / 1048576.0);
    // Evicted and composed again, everything draws as it did.
    const picture& again = run.shots["again.png"];
    ASSERT_EQ(again.w, before.w);
    EXPECT_LT(mean_difference(again, before, {0, 1280}), 0.01);
}

}  // namespace
