// A picture shared with art composed in the background: asking for it composes and draws nothing; it
// arrives some frames later, pixel for pixel the picture made at once when art is composed in line.
#include "platform/storage.hpp"
#include "sdl_fixture.hpp"

#include <chrono>
#include <thread>

namespace sdl_testing {
namespace {

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(sdl_backend_test, a_picture_shared_off_the_frame_is_the_one_made_at_once) {
    platform::sdl::options o;
    o.headless = true;
    o.art = platform::sdl::options::composing::in_background;
    platform::sdl::sdl_backend bg(o);
    bg.define_font(0, {"f_norm", regular_font, 30});
    const platform::sprite_def d = stripes();
    gfx->define_sprite(4, d);
    bg.define_sprite(4, d);
    platform::storage().folder = dir_.string();
    const auto draw = [](platform::sdl::sdl_backend& b) {
        return [&b] {
            b.clear(indigo, 1);
            b.draw_sprite(4, 0, 20, 30, 0.5, 0.5, white, 1);
            b.draw_sprite(4, 0, 300, 160, -0.25, -0.25, gold, 1);  // turned and tinted
            b.fill_rect(10, 150, 120, 190, gold, 0.5);
            b.draw_text(150, 20, "Башня", {0, gold, 1, 0, 0});
        };
    };
    std::vector<platform::share_outcome> said;
    const auto keep = [&](const platform::share_outcome& r) { said.push_back(r); };

    gfx->share_picture(320, 200, 1.5, draw(*gfx), "inline.png", keep);
    ASSERT_TRUE(fs::exists(dir_ / "inline.png")) << "in line, it is made at once";

    bg.begin_frame();
    const std::size_t cached = bg.cache_bytes();
    bg.share_picture(320, 200, 1.5, draw(bg), "background.png", keep);
    EXPECT_EQ(bg.cache_bytes(), cached) << "asking for the picture composed its art";
    EXPECT_FALSE(fs::exists(dir_ / "background.png")) << "asking for the picture made it";
    bg.end_frame();
    std::vector<platform::input_event> events;
    int frames = 0;
    for (; frames < 1000 && said.size() < 2; ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        bg.poll_events(events);  // where finished pictures are told
        bg.begin_frame();
        bg.end_frame();
    }
    ASSERT_LT(frames, 1000) << "the picture never came";
    EXPECT_GT(frames, 0);
    ASSERT_EQ(said.size(), 2u);
    for (const auto& r : said) EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(said[1].where, (dir_ / "background.png").string());
    const std::string made_at_once = read_bytes(dir_ / "inline.png");
    EXPECT_GT(made_at_once.size(), 1000u);
    EXPECT_EQ(read_bytes(dir_ / "background.png"), made_at_once);
    platform::storage().folder.clear();
}

// A picture's sprites and text are blended by hand into pixels of its own; SDL's renderer, which draws them
// once anything else went into the picture first (here a rectangle that shows nothing), is the reference,
// to the bit: translucent edges, tinted, faded, mirrored, stretched and cut by the picture's edge.
TEST_F(sdl_backend_test, a_picture_drawn_by_hand_is_the_one_sdl_draws) {
    platform::sprite_def d;
    d.name = "veiled";
    d.width = 120;
    d.height = 80;
    d.xorigin = 60;
    d.yorigin = 40;
    d.frames = {{platform::svg_layer{write("veiled.svg",
                                           "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 120 80'>"
                                           "<rect width='120' height='80' fill='#3060c0' fill-opacity='0.35'/>"
                                           "<circle cx='45' cy='40' r='33' fill='#f0d040' fill-opacity='0.8'/>"
                                           "<rect x='70' y='10' width='40' height='60' fill='#c02020'/></svg>"),
                                     0, 0, 120, 80}}};
    gfx->define_sprite(4, d);
    platform::storage().folder = dir_.string();
    const auto draw = [this](bool through_sdl) {
        return [this, through_sdl] {
            if (through_sdl) gfx->fill_rect(0, 0, 1, 1, white, 0);
            gfx->draw_sprite(4, 0, 70, 50, 1, 1, white, 1);  // over nothing yet
            gfx->draw_sprite(4, 0, 110, 70, 1, 1, white, 1);
            gfx->draw_sprite(4, 0, 230, 60, 1, 1, gold, 0.6);
            gfx->draw_sprite(4, 0, 90, 150, -1, 1, white, 1);
            gfx->draw_sprite(4, 0, 250, 160, 1.37, 0.9, white, 0.8);
            gfx->draw_sprite(4, 0, 310, 195, 1, 1, white, 1);  // past the corner
            gfx->draw_text(20, 120, "Башня", {0, white, 0.7, 0, 0});
            gfx->draw_sprite(4, 0, 60, 150, 0.5, 0.5, white, 1);  // over the text
        };
    };
    std::vector<platform::share_outcome> said;
    const auto keep = [&](const platform::share_outcome& r) { said.push_back(r); };
    gfx->share_picture(320, 200, 1.5, draw(false), "by_hand.png", keep);
    gfx->share_picture(320, 200, 1.5, draw(true), "by_sdl.png", keep);
    std::vector<platform::input_event> events;
    gfx->poll_events(events);  // where finished pictures are told
    ASSERT_EQ(said.size(), 2u);
    for (const auto& r : said) EXPECT_TRUE(r.error.empty()) << r.error;
    const std::string by_sdl = read_bytes(dir_ / "by_sdl.png");
    EXPECT_GT(by_sdl.size(), 1000u);
    EXPECT_EQ(read_bytes(dir_ / "by_hand.png"), by_sdl);
    platform::storage().folder.clear();
}

// The program ending before the picture has come: it is made on the way out, and kept whole.
TEST_F(sdl_backend_test, a_picture_asked_for_just_before_the_end_is_kept) {
    platform::storage().folder = dir_.string();
    gfx->define_sprite(4, stripes());
    const auto draw = [this] { gfx->draw_sprite(4, 0, 20, 30, 0.5, 0.5, white, 1); };
    gfx->share_picture(320, 200, 1.5, draw, "inline.png", [](const platform::share_outcome&) {});
    {
        platform::sdl::options o;
        o.headless = true;
        o.art = platform::sdl::options::composing::in_background;
        platform::sdl::sdl_backend bg(o);
        bg.define_sprite(4, stripes());
        bg.begin_frame();
        bg.share_picture(
            320, 200, 1.5, [&] { bg.draw_sprite(4, 0, 20, 30, 0.5, 0.5, white, 1); }, "last.png",
            [](const platform::share_outcome&) {});
        bg.end_frame();
    }
    EXPECT_EQ(read_bytes(dir_ / "last.png"), read_bytes(dir_ / "inline.png"));
    platform::storage().folder.clear();
}

}  // namespace
}  // namespace sdl_testing
