// SDL input, the window on the offscreen driver, the display check and the system services.
#include "sdl_fixture.hpp"

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace sdl_testing;

// ==== input ========================================================================================

TEST_F(sdl_backend_test, sdl_input_becomes_canvas_events_and_system_keys) {
    using kind = platform::input_event::kind;
    std::vector<SDL_Event> in;
    const auto mouse = [&](Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        in.push_back(e);
    };
    const auto motion = [&](int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        in.push_back(e);
    };
    const auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        in.push_back(e);
    };
    const auto key = [&](Uint32 type, SDL_Keycode sym, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        in.push_back(e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    motion(110, 210);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 220);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);                    // not the pointer
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 2, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch
    motion(3, 3, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger is not the pointer
    finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
    finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
    key(SDL_KEYDOWN, SDLK_RETURN);
    key(SDL_KEYDOWN, SDLK_KP_ENTER);
    key(SDL_KEYDOWN, SDLK_TAB);
    key(SDL_KEYDOWN, SDLK_F1);
    key(SDL_KEYDOWN, SDLK_a);
    key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 1);  // auto-repeat
    key(SDL_KEYDOWN, SDLK_COMMA);                 // no key code: it types a character
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ё", sizeof text.text.text);
    in.push_back(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    in.push_back(quit);

    std::vector<platform::input_event> drain;
    gfx->poll_events(drain);  // whatever SDL queued at start
    for (auto& e : in) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    std::vector<platform::input_event> out;
    gfx->poll_events(out);

    struct want {
        kind type;
        double x = 0, y = 0;
        int key = 0;
        std::string text;
    };
    const auto at_ = [](kind k, double x, double y) { return want{k, x, y, 0, {}}; };
    const auto down = [](int code) { return want{kind::key_down, 0, 0, code, {}}; };
    // Headless, the window is the canvas: window pixels are canvas pixels.
    const std::vector<want> expected = {
        at_(kind::press, 100, 200),
        at_(kind::move, 110, 210),
        at_(kind::release, 120, 220),
        at_(kind::press, 360, 320),
        at_(kind::move, 360, 640),
        at_(kind::release, 540, 640),
        down(8),
        want{kind::key_up, 0, 0, 8, {}},
        down(8),
        down(8),
        down(13),
        down(13),
        down(9),
        down(112),
        down('A'),
        want{kind::text, 0, 0, 0, "ё"},
        want{kind::quit, 0, 0, 0, {}},
    };
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].type, expected[i].type);
        EXPECT_NEAR(out[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(out[i].y, expected[i].y, 1e-3);
        EXPECT_EQ(out[i].key, expected[i].key);
        EXPECT_EQ(out[i].text, expected[i].text);
    }
}

// Key codes name keys whatever the layout types: letters are their upper-case codes, so typing "p" is
// never F1, and a Russian layout's "з" on the P key is the P key too.
TEST_F(sdl_backend_test, keys_become_the_codes_that_name_them) {
    struct key_case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int code;
    };
    std::vector<key_case> cases = {
        {SDL_SCANCODE_P, SDLK_p, 'P'},
        {SDL_SCANCODE_P, 0x437, 'P'},  // "з" on a Russian layout
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 8},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, 8},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        {SDL_SCANCODE_TAB, SDLK_TAB, 9},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
        {SDL_SCANCODE_F1, SDLK_F1, 112},
        {SDL_SCANCODE_F12, SDLK_F12, 123},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, '7'},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, -1},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, -1},
        {SDL_SCANCODE_UNKNOWN, SDLK_q, 'Q'},  // pushed without a scancode
        {SDL_SCANCODE_UNKNOWN, SDLK_F1, 112},
    };
    for (int i = 0; i < 26; ++i)
        cases.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), SDLK_a + i, 'A' + i});
    for (int i = 0; i < 10; ++i)
        cases.push_back(
            {i == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1), SDLK_0 + i, '0' + i});
    std::vector<platform::input_event> out;
    gfx->poll_events(out);  // whatever SDL queued at start
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scancode " << c.scancode << ", symbol " << c.sym);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.sym = c.sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        out.clear();
        gfx->poll_events(out);
        if (c.code < 0) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].type, platform::input_event::kind::key_down);
            EXPECT_EQ(out[0].key, c.code);
        }
    }
}

// While a screen takes typed text, Backspace takes a character back; Escape and the phone's Back
// still close what is open. Closed again, Backspace is Back as everywhere else.
TEST_F(sdl_backend_test, backspace_erases_only_while_typing) {
    struct key_case {
        bool box_open;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int code;
    };
    const key_case cases[] = {
        {true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, platform::key_erase},
        {true, SDL_SCANCODE_UNKNOWN, SDLK_BACKSPACE, platform::key_erase},  // pushed by the page's field
        {true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, platform::key_back},
        {true, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, platform::key_back},
        {true, SDL_SCANCODE_RETURN, SDLK_RETURN, platform::key_enter},
        {false, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, platform::key_back},
    };
    std::vector<platform::input_event> out;
    gfx->poll_events(out);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "box open " << c.box_open << ", symbol " << c.sym);
        if (c.box_open)
            gfx->begin_typing(60, 225, 600, 435, "");
        else
            gfx->end_typing();
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.sym = c.sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        out.clear();
        gfx->poll_events(out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].type, platform::input_event::kind::key_up);
        EXPECT_EQ(out[0].key, c.code);
    }
}

// ==== windowed =====================================================================================

TEST_F(sdl_window_test, pointer_maps_through_the_letterbox_of_the_window) {
    SDL_SetWindowSize(window, 1000, 1000);
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    // 1000 x 1000 holds the canvas at 0.78125 with bars of 218.75 px left and right.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 296;
    e.button.y = 156;
    SDL_PushEvent(&e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    SDL_PushEvent(&f);
    events.clear();
    windowed->poll_events(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].x, (296 - 218.75) / 0.78125, 1e-6);
    EXPECT_NEAR(events[0].y, 156 / 0.78125, 1e-6);
    EXPECT_NEAR(events[1].x, 360, 1e-3);  // the middle of the window is the middle of the canvas
    EXPECT_NEAR(events[1].y, 640, 1e-3);
    windowed->begin_frame();
    windowed->end_frame();  // presents into the resized window
}

TEST_F(sdl_window_test, a_windowed_frame_matches_the_headless_one) {
    define_three_colour(7, 40, 20);
    const auto sprite_svg = (dir_ / "three.svg").string();
    platform::sprite_def d;
    d.name = "three";
    d.width = 40;
    d.height = 20;
    d.frames = {{platform::svg_layer{sprite_svg, 0, 0, 40, 20}}};
    windowed->define_sprite(7, d);
    gfx->define_sprite(7, d);
    SDL_SetWindowSize(window, 720, 1280);  // the output at the canvas's own scale, as headless
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    for (auto* b : {gfx.get(), windowed.get()}) {
        b->begin_frame();
        b->clear(indigo, 1);
        platform::text_style st;
        st.col = gold;
        b->draw_text(40, 100, "Гадание на картах Таро", st);
        st.alpha = 0.5;
        b->draw_text(40, 150, "полупрозрачная строка", st);
        const int t = b->target_create(300, 40);
        ASSERT_TRUE(b->target_push(t));
        b->clear(make_colour_rgb(59, 42, 107), 1);
        st.alpha = 1;
        b->draw_text(4, 2, "в цели", st);
        b->target_pop();
        b->draw_target(t, 40, 220, 1);
        b->draw_sprite(7, 0, 400, 400, 1, 1, white, 1);
        b->draw_sprite(7, 0, 500, 400, -1, 1, white, 1);
        b->fill_rect(40, 300, 200, 340, red, 0.5);
        b->end_frame();
    }
    int differ = 0, inked = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 720; ++x) {
            const rgb h = of_pixel(gfx->pixel(x, y)), w = of_pixel(windowed->pixel(x, y));
            inked += !h.near(of(indigo), 0);
            // SDL's software blits truncate at every step, up to 4 below a rounded blend on faint edges.
            if (!h.near(w, 4) && differ++ < 5) ADD_FAILURE() << x << "," << y << ": " << h << " vs " << w;
        }
    EXPECT_GT(inked, 3000);
    EXPECT_EQ(differ, 0);
}

// Through OpenGL a picture drawn 1:1 is sampled at the nearest texel and a scaled one smoothly, which SDL
// sets on the texture at once: a picture switched that way by a draw that lands wholly off the canvas
// must not leave its texture in place of the next picture's.
TEST_F(sdl_window_test, pictures_switched_between_sharp_and_smooth_keep_their_own_pixels) {
    define_three_colour(7, 40, 20);
    platform::sprite_def dark;
    dark.name = "dark";
    dark.width = 40;
    dark.height = 40;
    dark.frames = {{platform::svg_layer{write("dark.svg", dark_svg), 0, 0, 40, 40}}};
    platform::sprite_def three;
    three.name = "three";
    three.width = 40;
    three.height = 20;
    three.frames = {{platform::svg_layer{(dir_ / "three.svg").string(), 0, 0, 40, 20}}};
    for (auto* b : {gfx.get(), windowed.get()}) {
        b->define_sprite(7, three);
        b->define_sprite(8, dark);
    }
    SDL_SetWindowSize(window, 720, 1280);
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    for (auto* b : {gfx.get(), windowed.get()}) {
        b->begin_frame();
        b->clear(indigo, 1);
        b->draw_sprite(7, 0, 100, 100, 1, 1, white, 1);          // sharp
        b->draw_sprite(8, 0, 300, 100, 1, 1, white, 1);          // sharp
        b->draw_sprite(7, 0, -1000, -1000, 0.9, 0.9, white, 1);  // the first picture, smooth, off the canvas
        b->draw_sprite(8, 0, 300, 300, 1, 1, white, 1);          // sharp still
        platform::text_style st;
        st.col = gold;
        b->draw_text(40, 400, "Жёлтые буквы", st);  // glyphs new to the atlas, between the pictures
        b->draw_sprite(7, 0, 100, 300, 1, 1, white, 1);
        b->end_frame();
    }
    int differ = 0;
    for (int y = 0; y < 460; ++y)
        for (int x = 0; x < 720; ++x) {
            const rgb h = of_pixel(gfx->pixel(x, y)), w = of_pixel(windowed->pixel(x, y));
            if (!h.near(w, 4) && differ++ < 5) ADD_FAILURE() << x << "," << y << ": " << h << " vs " << w;
        }
    EXPECT_EQ(differ, 0);
    const rgb second = of_pixel(windowed->pixel(320, 320));
    EXPECT_TRUE(second.near({32, 32, 32}, 2)) << second;
}

// Art finished together becomes textures over several frames, a few milliseconds' worth each: every piece
// of it still arrives, and the frame then shows what the headless one does.
TEST_F(sdl_window_test, art_finished_together_all_arrives) {
    platform::sprite_def d;
    d.name = "three";
    d.width = 400;
    d.height = 700;
    d.frames = {{platform::svg_layer{write("three.svg", three_colour_svg), 0, 0, 400, 700}}};
    SDL_SetWindowSize(window, 720, 1280);
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    windowed->begin_frame();
    windowed->clear(indigo, 1);
    windowed->end_frame();  // shown: from now on art is composed away from the frame
    const auto frame = [&](platform::sdl::sdl_backend& b) {
        b.begin_frame();
        b.clear(indigo, 1);
        for (int i = 0; i < 8; ++i) b.draw_sprite(10 + i, 0, 40 * i, 20 * i, 1, 1, white, 1);
        b.end_frame();
    };
    for (auto* b : {gfx.get(), windowed.get()})
        for (int i = 0; i < 8; ++i) b->define_sprite(10 + i, d);  // 9 MB of levels, one sprite each
    frame(*gfx);
    int frames = 0;
    for (frame(*windowed); frames < 1000 && !windowed->frame_complete(); ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame(*windowed);
    }
    ASSERT_TRUE(windowed->frame_complete()) << "art still missing after " << frames << " frames";
    int differ = 0;
    for (int y = 0; y < 1200; y += 3)
        for (int x = 0; x < 720; x += 3) {
            const rgb h = of_pixel(gfx->pixel(x, y)), w = of_pixel(windowed->pixel(x, y));
            if (!h.near(w, 4) && differ++ < 5) ADD_FAILURE() << x << "," << y << ": " << h << " vs " << w;
        }
    EXPECT_EQ(differ, 0);
}

TEST(sdl_display, available_follows_the_video_driver_and_the_display_variables) {
    // Without any of them there is nowhere to open a window; with SDL_VIDEODRIVER SDL is told where.
    const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        unsetenv(n);
    }
    EXPECT_EQ(platform::sdl::display_problem(), "no display found");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(platform::sdl::display_problem(), "");
    for (const auto& [n, v] : saved) {
        if (v)
            setenv(n.c_str(), v->c_str(), 1);
        else
            unsetenv(n.c_str());
    }
}

// ==== services =====================================================================================

// The offscreen driver has no message box, as an X server without a window manager has none: the message
// is then drawn in the window, takes the input while it is up, and a click closes it.
TEST_F(sdl_window_test, a_message_the_system_cannot_show_is_shown_in_the_window) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's SDL shows a message box with the browser's alert(), which node has not";
#endif
    const auto frame = [&] {
        windowed->begin_frame();
        windowed->fill_rect(0, 0, 720, 1280, make_colour_rgb(0, 80, 0), 1);
        windowed->end_frame();
    };
    const auto centre = [&] {
        const int w = windowed->frame_width(), h = windowed->frame_height();
        return of_pixel(windowed->pixel(w / 2, h / 2 + h / 40));
    };
    frame();
    EXPECT_EQ(centre().g, 80);
    testing::internal::CaptureStdout();
    windowed->show_message("TEST MESSAGE");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("message: TEST MESSAGE"), std::string::npos);
    frame();
    const rgb panel = centre();
    EXPECT_GT(panel.b, panel.g) << "the panel covers the middle of the canvas";
    int white_ink = 0;
    for (int y = 0; y < windowed->frame_height(); ++y)
        for (int x = 0; x < windowed->frame_width(); ++x)
            if (const rgb p = of_pixel(windowed->pixel(x, y)); std::min({p.r, p.g, p.b}) > 200) ++white_ink;
    EXPECT_GT(white_ink, 50) << "its text";

    const auto push = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = e.button.y = 10;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    events.clear();
    push(SDL_MOUSEBUTTONDOWN);
    push(SDL_MOUSEBUTTONUP);
    windowed->poll_events(events);
    EXPECT_TRUE(events.empty()) << "the click that closes it reaches nothing beneath";
    frame();
    EXPECT_EQ(centre().g, 80) << "closed";
}

// Whatever is pressed or typed while a message is up is the message's: nothing of it reaches the screen
// beneath, neither at once nor once it closes. Enter, Escape, Space and Back close it; other keys leave it
// up. A key whose press came before the message (the Enter that opened a link) does not close it by its
// release.
TEST_F(sdl_window_test, no_key_reaches_the_app_while_a_message_is_up) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's SDL shows a message box with the browser's alert(), which node has not";
#endif
    const auto key = [](Uint32 type, SDL_Scancode s) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = s;
        e.key.keysym.sym = SDL_GetKeyFromScancode(s);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    const auto text = [](const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, t, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    const auto arrived = [&] {
        std::vector<platform::input_event> events;
        windowed->poll_events(events);
        return events;
    };
    const auto still_up = [&] {  // a key goes through only once the message is gone
        key(SDL_KEYDOWN, SDL_SCANCODE_B);
        key(SDL_KEYUP, SDL_SCANCODE_B);
        const bool up = arrived().empty();
        if (up) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            SDL_PushEvent(&e);
            EXPECT_TRUE(arrived().empty());
        }
        return up;
    };
    struct row {
        SDL_Scancode key;
        const char* typed;  // the text the key types, if any
        bool closes;
    };
    const row rows[] = {
        {SDL_SCANCODE_RETURN, nullptr, true},  {SDL_SCANCODE_KP_ENTER, nullptr, true},
        {SDL_SCANCODE_ESCAPE, nullptr, true},  {SDL_SCANCODE_SPACE, " ", true},
        {SDL_SCANCODE_AC_BACK, nullptr, true}, {SDL_SCANCODE_BACKSPACE, nullptr, false},
        {SDL_SCANCODE_TAB, nullptr, false},    {SDL_SCANCODE_A, "a", false},
        {SDL_SCANCODE_1, "1", false},          {SDL_SCANCODE_F1, nullptr, false},
        {SDL_SCANCODE_LEFT, nullptr, false},   {SDL_SCANCODE_UNKNOWN, "ж", false},
    };
    testing::internal::CaptureStdout();
    for (const row& r : rows) {
        SCOPED_TRACE(SDL_GetScancodeName(r.key));
        windowed->show_message("TEST MESSAGE");
        key(SDL_KEYDOWN, r.key);
        if (r.typed) text(r.typed);
        key(SDL_KEYUP, r.key);
        EXPECT_TRUE(arrived().empty());
        EXPECT_EQ(still_up(), !r.closes);
    }
    windowed->show_message("TEST MESSAGE");
    key(SDL_KEYUP, SDL_SCANCODE_RETURN);  // pressed before the message came
    EXPECT_TRUE(arrived().empty());
    EXPECT_TRUE(still_up());
    testing::internal::GetCapturedStdout();
}

// A link that nothing opens is told in the window; one that opens is not. The address reaches the opener
// as one argument, shell characters and all.
TEST_F(sdl_window_test, a_link_that_no_program_opens_is_told_in_the_window) {
#if defined(__EMSCRIPTEN__) || !defined(__linux__)
    GTEST_SKIP() << "links are opened through xdg-open on Linux only";
#endif
    const fs::path bin = fs::temp_directory_path() / ("tarot_opener_" + std::to_string(getpid()));
    fs::create_directories(bin);
    const std::string url = "https://example.org/a b?x=1;touch ${HOME}/oops'\"";
    // Only the shell's own commands: the PATH holds nothing else.
    const std::string keeps = "#!/bin/sh\nprintf '%s' \"$1\" > " + (bin / "got").string() + "\nexit ";
    struct row {
        std::string opener;  // the fake xdg-open's script, or none on the PATH
        bool told;
    };
    const row rows[] = {{keeps + "0\n", false}, {keeps + "3\n", true} /* no browser */, {"", true}};
    const char* old_path = std::getenv("PATH");
    const std::string saved_path = old_path ? old_path : "";
    for (const row& r : rows) {
        SCOPED_TRACE(r.opener.empty() ? "no xdg-open" : r.opener);
        fs::remove(bin / "got");
        fs::remove(bin / "xdg-open");
        if (!r.opener.empty()) {
            std::ofstream(bin / "xdg-open") << r.opener;
            fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
        testing::internal::CaptureStdout();
        windowed->open_url(url);
        std::vector<platform::input_event> events;
        for (int i = 0;
             i < 300 && (!r.opener.empty() && !(fs::exists(bin / "got") && fs::file_size(bin / "got") > 0)); ++i)
            SDL_Delay(10);
        for (int i = 0; i < 20; ++i) {  // the opener's exit is seen between frames
            windowed->poll_events(events);
            SDL_Delay(10);
        }
        const std::string said = testing::internal::GetCapturedStdout();
        setenv("PATH", saved_path.c_str(), 1);
        EXPECT_EQ(said.find("message: Cannot open " + url) != std::string::npos, r.told) << said;
        if (!r.opener.empty()) {
            std::ifstream in(bin / "got");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), url);
        }
        SDL_Event e{};  // closes the message, if one is up
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
        windowed->poll_events(events);
    }
    // An address that xdg-open would take for one of its options is not handed to it.
    std::ofstream(bin / "xdg-open") << rows[0].opener;
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    fs::remove(bin / "got");
    setenv("PATH", bin.c_str(), 1);
    testing::internal::CaptureStdout();
    windowed->open_url("--manual");
    SDL_Delay(200);
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    const std::string said = testing::internal::GetCapturedStdout();
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_NE(said.find("message: Cannot open --manual"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(bin / "got"));
    fs::remove_all(bin);
}

TEST_F(sdl_backend_test, headless_services_log_instead_of_blocking) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    testing::internal::CaptureStdout();
    gfx->show_message("Нет соединения");
    gfx->open_url("https://example.org/таро");
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("message: Нет соединения\n"), std::string::npos) << said;
    EXPECT_NE(said.find("open URL: https://example.org/таро\n"), std::string::npos) << said;
}

}  // namespace
