// Frames through the SDL backend, headless: screenshots, frames left undrawn when nothing changed, bad assets.
#include "sdl_fixture.hpp"

#include <SDL_image.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace sdl_testing;

// ==== frames and screenshots =======================================================================

TEST_F(sdl_backend_test, screenshot_holds_the_last_finished_frame) {
    gfx->fill_rect(10, 20, 30, 40, make_colour_rgb(12, 200, 99), 1);
    gfx->end_frame();
    gfx->begin_frame();
    gfx->fill_rect(0, 0, 720, 1280, white, 1);  // the next frame, not finished
    const auto path = (dir_ / "shot.png").string();
    gfx->save_screenshot(path);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
    const auto px = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(png->pixels) + y * png->pitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(15, 25), (std::vector<int>{12, 200, 99, 255}));
    EXPECT_EQ(px(5, 5), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(px(719, 1279), (std::vector<int>{0, 0, 0, 255}));
    SDL_FreeSurface(png);
    EXPECT_EQ(gfx->pixel(15, 25), 0xFF000000u | (99u << 16) | (200u << 8) | 12u);
}

TEST_F(sdl_backend_test, screenshot_to_an_unwritable_place_throws_naming_it) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system gives its own reasons, not the C library's";
#endif
    gfx->end_frame();
    std::ofstream(dir_ / "a file") << "";
    const std::string path = (dir_ / "a file" / "shot.png").string();
    try {
        gfx->save_screenshot(path);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path + ": Not a directory"), std::string::npos) << e.what();
    }
}

// ==== the clear and the veil, folded into the background ==========================================

// The clear waits for the frame's first picture, which makes it needless when it hides the whole canvas,
// and a veil over the whole canvas is blended as that picture is copied. What each frame shows must not
// tell: the same as clearing, copying and veiling one after another, and black wherever nothing hides the
// clear, on either of the two canvases that take turns.
TEST_F(sdl_backend_test, a_frame_shows_the_same_whether_its_clear_and_veil_are_folded_or_not) {
    for (const bool kept : {true, false}) {
        platform::sdl::options o;
        o.headless = true;
        o.skip_unchanged = kept;  // kept: drawn at the frame's end; else each call at once
        platform::sdl::sdl_backend b(o);
        platform::sprite_def dark;
        dark.name = "dark";
        dark.width = 720;
        dark.height = 1280;
        const std::string dark_canvas =
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 720 1280'><rect width='720' height='1280' "
            "fill='#202020'/></svg>";
        dark.frames = {{platform::svg_layer{write("dark.svg", dark_canvas), 0, 0, 720, 1280}}};
        b.define_sprite(1, dark);
        define_three_colour(2, 40, 20);  // on gfx; the same file for b
        platform::sprite_def three;
        three.name = "three";
        three.width = 40;
        three.height = 20;
        three.frames = {{platform::svg_layer{(dir_ / "three.svg").string(), 0, 0, 40, 20}}};
        b.define_sprite(2, three);
        const auto frame = [&](auto&& draw) {
            b.begin_frame();
            draw();
            b.end_frame();
        };
        const auto px = [&](int x, int y) { return of_pixel(b.pixel(x, y)); };
        const rgb background{32, 32, 32}, veiled{13, 13, 13}, none{0, 0, 0};  // 0x20 under black at 0.6

        frame([&] {
            b.draw_sprite(1, 0, 0, 0, 1, 1, white, 1);
            b.fill_rect(0, 0, 720, 1280, black, 0.6);  // folded into the copy
        });
        EXPECT_EQ(px(5, 5), veiled) << kept;
        EXPECT_EQ(px(719, 1279), veiled) << kept;
        frame([&] {
            b.draw_sprite(1, 0, 0, 0, 1, 1, white, 1);
            b.fill_rect(0, 0, 720, 1279, black, 0.6);  // short of the last row: blended on its own
            b.fill_rect(0, 0, 10, 10, black, 0.6);     // and a second veil over a corner
        });
        EXPECT_EQ(px(5, 5), (rgb{5, 5, 5})) << kept;
        EXPECT_EQ(px(100, 100), veiled) << kept;
        EXPECT_EQ(px(100, 1279), background) << kept;
        frame([&] { b.draw_sprite(2, 0, 360, 640, 1, 1, white, 1); });  // hides nothing: cleared
        EXPECT_EQ(px(5, 5), none) << kept;
        EXPECT_EQ(px(365, 650), (rgb{255, 0, 0})) << kept;
        frame([&] {
            b.fill_rect(0, 0, 720, 1280, black, 0.6);  // a veil with no background under it
            b.draw_sprite(1, 0, 0, 0, 1, 1, white, 1);
        });
        EXPECT_EQ(px(5, 5), background) << kept;
        frame([] {});  // nothing at all
        EXPECT_EQ(px(5, 5), none) << kept;
        EXPECT_EQ(px(719, 1279), none) << kept;
    }
}

// ==== unchanged frames =============================================================================

// A frame is drawn and presented only when it would show something else than the frame on screen: each
// case changes one thing in a scene that is otherwise drawn again as it was.
TEST_F(sdl_backend_test, only_frames_that_change_the_picture_are_drawn_and_presented) {
    define_three_colour(20, 60, 90);
    const int target = gfx->target_create(100, 40);
    ASSERT_GE(target, 0);
    struct scene {
        std::string text = "Таро";
        double card_scale = 1, veil_alpha = 0.5;
    };
    const auto draw = [&](const scene& sc) {
        gfx->fill_rect(0, 0, 720, 1280, make_colour_rgb(20, 30, 60), 1);
        gfx->draw_sprite(20, 0, 200, 300, sc.card_scale, sc.card_scale, white, 1);
        gfx->draw_text(50, 50, sc.text, {0, white, 1, 0, 0});
        gfx->draw_target(target, 400, 600, 1);
        gfx->fill_rect(0, 1000, 720, 1280, 0, sc.veil_alpha);
    };
    const auto presents = [&](const scene& sc) {
        const auto before = gfx->frames_presented();
        draw(sc);
        next_frame();
        return gfx->frames_presented() - before;
    };
    const scene still;
    ASSERT_EQ(presents(still), 1u);
    const unsigned shown = gfx->pixel(200, 300);
    EXPECT_EQ(presents(still), 0u);
    EXPECT_EQ(presents(still), 0u);
    EXPECT_EQ(gfx->pixel(200, 300), shown) << "the skipped frames leave the picture as it was";

    // Each change is presented once; a changed scene drawn again is not; the scene as it was, once more.
    struct change {
        const char* what;
        std::function<scene()> make;  // may also act on the backend
        bool lasts = false;           // the change is to the backend, so the still scene keeps it
    } changes[] = {
        {"one character of a text", [] { return scene{"Тарo"}; }},
        {"a sprite's scale (a card growing)",
         [] {
             return scene{"Таро", 1.05};
         }},
        {"a veil's alpha",
         [] {
             return scene{"Таро", 1, 0.6};
         }},
        {"a target drawn into again",
         [&] {
             EXPECT_TRUE(gfx->target_push(target));
             gfx->clear(make_colour_rgb(200, 0, 0), 1);
             gfx->target_pop();
             return scene{};
         },
         true},
        {"every target lost",
         [&] {
             gfx->lose_all_targets();
             return scene{};
         },
         true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const scene changed = c.make();
        EXPECT_EQ(presents(changed), 1u);
        EXPECT_EQ(presents(changed), 0u);
        if (!c.lasts) {
            EXPECT_EQ(presents(still), 1u) << "and back";
        }
    }
    draw(still);
    gfx->end_frame();
    gfx->resize(360, 640);  // from the next frame on
    gfx->begin_frame();
    EXPECT_EQ(presents(still), 1u) << "a new output size";
    EXPECT_EQ(presents(still), 0u);
}

// A sprite held at a scale off the ladder is presented once more when, some frames on, its exact level
// replaces the ladder's.
TEST_F(sdl_backend_test, a_sprite_held_still_is_presented_again_when_its_exact_level_arrives) {
    define_three_colour(20, 60, 90);
    std::vector<int> presented;
    for (int i = 0; i < 8; ++i) {
        const auto before = gfx->frames_presented();
        gfx->draw_sprite(20, 0, 300, 300, 0.93, 0.93, white, 1);
        next_frame();
        presented.push_back(static_cast<int>(gfx->frames_presented() - before));
    }
    EXPECT_EQ(presented, (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 0}));
}

// Drawing into a target that the frame has already drawn onto the canvas shows it as it was when drawn,
// as drawing at once would.
TEST_F(sdl_backend_test, a_target_changed_after_it_was_drawn_shows_as_it_was) {
    const auto frame_with = [&](platform::sdl::sdl_backend& g) {
        const int t = g.target_create(50, 50);
        g.target_push(t);
        g.clear(make_colour_rgb(0, 200, 0), 1);
        g.target_pop();
        g.draw_target(t, 10, 10, 1);
        g.target_push(t);
        g.clear(make_colour_rgb(200, 0, 0), 1);
        g.target_pop();
        g.draw_target(t, 100, 10, 1);
        g.fill_rect(0, 0, 5, 5, white, 1);
        g.end_frame();
        return std::vector<unsigned>{g.pixel(20, 20), g.pixel(110, 20), g.pixel(2, 2)};
    };
    const auto kept = frame_with(*gfx);
    gfx.reset();
    platform::sdl::options o;
    o.headless = true;
    o.skip_unchanged = false;
    platform::sdl::sdl_backend at_once(o);
    at_once.begin_frame();
    EXPECT_EQ(kept, frame_with(at_once));
    EXPECT_EQ(kept[0] & 0xFFFFFFu, 200u << 8);
}

// ==== frames begun from the composite of what the last frame began with ============================

// A frame that begins with the calls the last one began with starts from the canvas as they left it, kept
// from then. Whatever changes before the end of those calls (a text of the same length, a target's pixels,
// a sprite defined again, a veil), every frame must show what drawing it whole shows.
TEST_F(sdl_backend_test, frames_begun_from_the_kept_composite_show_what_drawing_them_whole_shows) {
    // On the software canvas the composite is pixels of ours; in a window, a texture of the renderer's.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#ifdef TAROT_TEST_ASAN
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // Mesa's GL leaks at exit, see sdl_window_test
#endif
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "the software canvas" : "a window's renderer");
        platform::sdl::options o;
        o.headless = headless;
        o.canvas_w = 240, o.canvas_h = 320;
        o.output_w = 240, o.output_h = 320;
        o.draw_unchanged = true;  // frames that change nothing are drawn too, wholly from the composite
        // Art composed as it is first drawn: in the background the two backends could get a level on
        // different frames, and their pixels would differ by when, not by what was kept.
        o.art = platform::sdl::options::composing::in_line;
        platform::sdl::sdl_backend kept(o);
        o.skip_unchanged = false;  // every call drawn as it comes
        platform::sdl::sdl_backend whole(o);
        platform::sdl::sdl_backend* both[] = {&kept, &whole};
        const auto backdrop = [&](const char* fill) {
            const std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 240 320'>") +
                                    "<rect width='240' height='320' fill='" + fill + "'/></svg>";
            platform::sprite_def d;
            d.name = "backdrop";
            d.width = 240, d.height = 320;
            d.frames = {{platform::svg_layer{
                write(std::string("backdrop") + fill + (headless ? "h" : "w") + ".svg", svg), 0, 0, 240, 320}}};
            for (auto* b : both) b->define_sprite(1, d);
        };
        backdrop("#304050");
        platform::sprite_def card;
        card.name = "three";
        card.width = 40, card.height = 20;
        card.frames = {{platform::svg_layer{write("three.svg", three_colour_svg), 0, 0, 40, 20}}};
        int target[2];
        for (int i = 0; i < 2; ++i) {
            both[i]->define_font(0, {"f_norm", regular_font, 30});
            both[i]->define_sprite(2, card);
            target[i] = both[i]->target_create(60, 30);
            ASSERT_GE(target[i], 0);
            both[i]->begin_frame();
        }
        const auto fill_target = [&](colour c) {
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(both[i]->target_push(target[i]));
                both[i]->clear(c, 1);
                both[i]->target_pop();
            }
        };
        fill_target(make_colour_rgb(0, 160, 0));
        struct scene {
            std::string text = "Таро";
            double veil = 0.5, card_x = 60;
        };
        const auto frame_of = [&](platform::sdl::sdl_backend& b, int t, const scene& sc) {
            b.draw_sprite(1, 0, 0, 0, 1, 1, white, 1);
            b.fill_rect(0, 0, 240, 320, black, sc.veil);
            b.draw_text(20, 20, sc.text, {0, white, 1, 0, 0});
            b.draw_target(t, 20, 200, 1);
            b.draw_sprite(2, 0, sc.card_x, 120, 1, 1, white, 1);  // what moves
            b.end_frame();
            b.begin_frame();
            std::vector<unsigned> px;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 240; ++x) px.push_back(b.pixel(x, y));
            return px;
        };
        struct step {
            const char* what;
            std::function<scene()> make;
        } steps[] = {
            {"the first frame", [] { return scene{}; }},
            {"the card moved",
             [] {
                 return scene{"Таро", 0.5, 70};
             }},
            {"moved again: what lies under it is kept",
             [] {
                 return scene{"Таро", 0.5, 80};
             }},
            {"moved, from the composite",
             [] {
                 return scene{"Таро", 0.5, 90};
             }},
            {"a text of the same length",
             [] {
                 return scene{"Тара", 0.5, 100};
             }},
            {"moved",
             [] {
                 return scene{"Тара", 0.5, 110};
             }},
            {"moved, kept",
             [] {
                 return scene{"Тара", 0.5, 120};
             }},
            {"moved, from the composite of that text",
             [] {
                 return scene{"Тара", 0.5, 130};
             }},
            {"a target drawn into again",
             [&] {
                 fill_target(make_colour_rgb(200, 0, 0));
                 return scene{"Тара", 0.5, 140};
             }},
            {"moved",
             [] {
                 return scene{"Тара", 0.5, 150};
             }},
            {"moved, kept",
             [] {
                 return scene{"Тара", 0.5, 160};
             }},
            {"moved, from the composite",
             [] {
                 return scene{"Тара", 0.5, 170};
             }},
            {"the backdrop defined again",
             [&] {
                 backdrop("#a08040");
                 return scene{"Тара", 0.5, 180};
             }},
            {"moved",
             [] {
                 return scene{"Тара", 0.5, 190};
             }},
            {"moved, kept",
             [] {
                 return scene{"Тара", 0.5, 200};
             }},
            {"the veil lighter",
             [] {
                 return scene{"Тара", 0.3, 210};
             }},
            {"moved",
             [] {
                 return scene{"Тара", 0.3, 10};
             }},
            {"nothing changed",
             [] {
                 return scene{"Тара", 0.3, 10};
             }},
            {"nothing changed, kept",
             [] {
                 return scene{"Тара", 0.3, 10};
             }},
            {"nothing changed, from the composite",
             [] {
                 return scene{"Тара", 0.3, 10};
             }},
        };
        std::vector<unsigned> last;
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            const scene sc = s.make();
            const auto presented = kept.frames_presented();
            const auto from_kept = frame_of(kept, target[0], sc);
            EXPECT_EQ(kept.frames_presented(), presented + 1);
            const auto drawn_whole = frame_of(whole, target[1], sc);
            EXPECT_TRUE(from_kept == drawn_whole);
            if (std::string(s.what).starts_with("nothing"))
                EXPECT_TRUE(drawn_whole == last);
            else
                EXPECT_TRUE(drawn_whole != last) << "each change shows";
            last = drawn_whole;
        }
    }
#ifdef TAROT_TEST_ASAN
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
#endif
}

// ==== bad assets ===================================================================================

// ==== the letterbox's bars ==========================================================================

// A window drawn through the software path, whose output (the window's surface) can be read back.
class sdl_soft_window_test : public sdl_window_test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl_window_test::SetUp();
    }
    void TearDown() override {
        sdl_window_test::TearDown();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    rgb out(int x, int y) {
        SDL_Surface* ws = SDL_GetWindowSurface(window);
        const auto* row = static_cast<const Uint8*>(ws->pixels) + y * ws->pitch;
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], ws->format, &r, &g, &b);
        return {r, g, b};
    }
};

// The bars carry on what covers the canvas: the backdrop mirrored at the canvas's edge (its green edge
// stripe shows again beside the edge, then its red), a veil over the whole canvas darkens them too, and
// nothing else reaches them.
TEST_F(sdl_soft_window_test, the_bars_mirror_the_backdrop_and_carry_full_canvas_veils) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 720 1280'>"
        "<rect width='360' height='1280' fill='#ff0000'/><rect x='360' width='360' height='1280' fill='#0000ff'/>"
        "<rect width='40' height='1280' fill='#00ff00'/></svg>";
    platform::sprite_def d;
    d.name = "backdrop";
    d.width = 720;
    d.height = 1280;
    d.frames = {{platform::svg_layer{write("backdrop.svg", svg), 0, 0, 720, 1280}}};
    windowed->define_sprite(3, d);
    SDL_SetWindowSize(window, 1000, 1000);  // the canvas at 0.78125, 563 px wide from x = 219
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    struct frame_case {
        const char* what;
        std::function<void()> draw;
        rgb beside_left, far_left, right;  // at x = 210, 20 and 990
    };
    const rgb in_green{0, 255, 0}, in_red{255, 0, 0}, in_blue{0, 0, 255}, none{0, 0, 0};
    const frame_case cases[] = {
        {"the backdrop", [&] { windowed->draw_sprite(3, 0, 0, 0, 1, 1, white, 1); }, in_green, in_red, in_blue},
        {"the backdrop under a veil",
         [&] {
             windowed->draw_sprite(3, 0, 0, 0, 1, 1, white, 1);
             windowed->fill_rect(0, 0, 720, 1280, black, 0.5);
         },
         {0, 128, 0},
         {128, 0, 0},
         {0, 0, 128}},
        {"a picture and a box inside the canvas",
         [&] {
             windowed->draw_sprite(3, 0, 0, 0, 0.5, 0.5, white, 1);
             windowed->fill_rect(0, 0, 700, 1280, red, 1);
         },
         none, none, none},
        {"a clear", [&] { windowed->clear(indigo, 1); }, of(indigo), of(indigo), of(indigo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        windowed->begin_frame();
        c.draw();
        windowed->end_frame();
        EXPECT_TRUE(out(210, 500).near(c.beside_left, 2)) << out(210, 500);
        EXPECT_TRUE(out(20, 500).near(c.far_left, 2)) << out(20, 500);
        EXPECT_TRUE(out(990, 500).near(c.right, 2)) << out(990, 500);
    }
}

TEST_F(sdl_backend_test, unreadable_assets_throw_naming_the_file) {
    const auto expect_throw_naming = [](const std::string& file, auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no exception for " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    };
    const std::string missing_font = (dir_ / "missing.otf").string();
    expect_throw_naming(missing_font, [&] { gfx->define_font(4, {"f_menu", missing_font, 30}); });
    const std::string not_a_font = write("not_a_font.otf", "hello");
    expect_throw_naming(not_a_font, [&] { gfx->define_font(4, {"f_menu", not_a_font, 30}); });

    platform::sprite_def d;
    d.name = "broken";
    d.width = d.height = 10;
    const std::string missing_svg = (dir_ / "missing.svg").string();
    d.frames = {{platform::svg_layer{write("fine.svg", dark_svg), 0, 0, 10, 10}},
                {platform::svg_layer{missing_svg, 0, 0, 10, 10}}};
    expect_throw_naming(missing_svg, [&] { gfx->define_sprite(8, d); });
    EXPECT_FALSE(gfx->sprite(8).exists);

    // A file that is there but is no SVG stops start-up too, rather than the first frame that draws it.
    const std::string garbage = write("garbage.svg", "this is not an svg");
    d.frames = {{platform::svg_layer{garbage, 0, 0, 10, 10}}};
    expect_throw_naming(garbage, [&] { gfx->define_sprite(8, d); });
    EXPECT_FALSE(gfx->sprite(8).exists);

    d.frames = {{platform::text_layer{9, "I", 5, 5, white, 0}}};
    gfx->define_sprite(8, d);
    expect_throw_naming("font 9", [&] {
        gfx->draw_sprite(8, 0, 0, 0, 1, 1, white, 1);
        gfx->end_frame();  // the canvas's calls are drawn at the end of the frame
    });
}

}  // namespace
