// The card description viewer as a user meets it: opened from a filled slot of a reading and from the
// gallery, its text from the frame after the opening, dragged, enlarged, closed with Back.
#include "app_fixture.hpp"
#include "content/content.hpp"
#include "engine/layout.hpp"
#include "json.hpp"
#include "screens/galereya.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/rasklad.hpp"
#include "screens/spisok_kard.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace tarot;
using app_test::app_fixture;
using platform::draw_call;

namespace {

struct point {
    double x, y;
};

// The first words of the card's first body, which no other card's text holds.
std::string opening_words(int c) {
    const std::string& text = card[static_cast<std::size_t>(c)];
    const std::size_t body = text.find("|>>", text.find("<<line#20")) + 3;
    std::size_t end = body;
    for (int words = 0; words < 4 && end != std::string::npos; ++words) end = text.find(' ', end + 1);
    return text.substr(body, end - body);
}

// The top of a drawn string: lines align their words at the bottom unless the markup says otherwise.
double top_of(const draw_call& t) {
    const double h = platform::fake_backend::font_line_height(t.font);
    return t.valign == 2 ? t.y - h : t.valign == 1 ? t.y - h / 2 : t.y;
}

// Where each drawing of the viewer is in a frame's calls, -1 when missing.
struct viewer_draws {
    long backdrop = -1, overlay = -1, name = -1, picture = -1, ornament = -1, text = -1, enlarged = -1;
};

struct viewer : app_fixture {
    const std::size_t layouts_at_start = engine::live_layouts();

    void to_menu() {
        menu = "start";
        r.goto_screen("r_main");
        frames(2);
    }
    // The gallery, where the card's picture is tapped; the cards of the first five rows lie on screen.
    point from_gallery(int c) {
        to_menu();
        tap(360, 1040);  // ГАЛЕРЕЯ КАРТ ТАРО
        return {100.0 + 170 * (c % 4), 180.0 + 250 * (c / 4)};
    }
    // A one-card reading whose deck is arranged so that the picker's first card is c, picked and placed;
    // the filled slot is tapped.
    point from_spread(int c) {
        to_menu();
        tap(360, 780);  // ГАДАТЬ
        tap(360, 780);  // СИТУАЦИЯ
        tap(360, 780);  // ОДНА КАРТА (СИТУАЦИЯ)
        EXPECT_EQ(r.screen_name(), "r_rasklad");
        std::iter_swap(list->begin(), std::find(list->begin(), list->end(), c));
        tap(360, 360);  // the empty slot opens the picker
        tap(100, 360);  // its first card
        frames(9);
        tap(700, 1270);  // closes it
        EXPECT_EQ(r.find<_posadka>()->card, c);
        return {360, 360};
    }
    using opener = point (viewer::*)(int);

    // Opens the viewer on card c; afterwards the recorded calls are the opening frame's (the tap's release).
    void open(opener how, int c) {
        const point p = (this->*how)(c);
        play("press " + std::to_string(p.x) + " " + std::to_string(p.y));
        gfx.clear_calls();
        play("release");
        ASSERT_TRUE(r.exists<_opisanie_karti>());
        ASSERT_EQ(nmb_karti, c);
    }
    _pokaz_karti& content() { return *r.find<_pokaz_karti>(); }
    bool closed() const {
        return !r.exists<_opisanie_karti>() && !r.exists<_pokaz_karti>() && fr_vibor == 0 &&
               op_karti_txt == nullptr && engine::live_layouts() == layouts_at_start;
    }

    viewer_draws find_draws(int c) const {
        viewer_draws d;
        const std::string name_text =
            card_name[static_cast<std::size_t>(c)].substr(card_name[static_cast<std::size_t>(c)].rfind(">>") + 2);
        for (long i = 0; i < static_cast<long>(gfx.calls.size()); ++i) {
            const draw_call& k = gfx.calls[static_cast<std::size_t>(i)];
            if (k.type == draw_call::kind::sprite && k.id == spr_fon) d.backdrop = i;  // the last background
            if (k.type == draw_call::kind::rect) d.overlay = i;
            if (k.type == draw_call::kind::text && k.text == name_text && d.name < 0) d.name = i;
            if (k.type == draw_call::kind::sprite && k.id == spr_carts && k.xscale == 0.35) d.picture = i;
            if (k.type == draw_call::kind::sprite && k.id == spr_venzel && k.yscale == -1) d.ornament = i;
            if (k.type == draw_call::kind::text && k.text == "Основное" && d.text < 0) d.text = i;
            if (k.type == draw_call::kind::sprite && k.id == spr_carts && k.xscale == 0.7) d.enlarged = i;
        }
        return d;
    }
    const draw_call& call(long i) const { return gfx.calls[static_cast<std::size_t>(i)]; }
};

const std::pair<const char*, viewer::opener> openers[] = {{"from a filled slot", &viewer::from_spread},
                                                          {"from the gallery", &viewer::from_gallery}};

}  // namespace

TEST_F(viewer, opens_without_text_and_shows_the_text_from_the_next_frame) {
    for (const auto& [name, how] : openers) {
        SCOPED_TRACE(name);
        const int c = 13;
        open(how, c);
        EXPECT_EQ(fr_vibor, 1);
        EXPECT_EQ(r.count<_opisanie_karti>(), 1);
        EXPECT_EQ(r.count<_pokaz_karti>(), 1);

        // The opening frame: backdrop, overlay, name, small picture and ornament, but no text yet.
        viewer_draws d = find_draws(c);
        EXPECT_EQ(op_karti_txt, nullptr);
        EXPECT_LT(d.text, 0);
        EXPECT_EQ(gfx.drawn_text().find(opening_words(c)), std::string::npos);
        ASSERT_TRUE(d.backdrop >= 0 && d.overlay > d.backdrop && d.name > d.overlay && d.picture > d.name &&
                    d.ornament > d.picture)
            << "drawn in this order, over everything of the screen beneath";
        for (long i = 0; i < d.backdrop; ++i) EXPECT_NE(call(i).type, draw_call::kind::rect);
        EXPECT_EQ(call(d.overlay).x, 0);
        EXPECT_EQ(call(d.overlay).y, 0);
        EXPECT_EQ(call(d.overlay).x2, 720);
        EXPECT_EQ(call(d.overlay).y2, 1280);
        EXPECT_EQ(call(d.overlay).col, 0);
        EXPECT_EQ(call(d.overlay).alpha, 0.6);
        EXPECT_EQ(top_of(call(d.name)), 10) << "the top of the name";
        EXPECT_EQ(call(d.name).col, color_gold);
        EXPECT_EQ(call(d.name).font, f_big);
        EXPECT_EQ(call(d.picture).frame, c);
        EXPECT_EQ(call(d.picture).x, 360);
        EXPECT_EQ(call(d.picture).y, 360);
        EXPECT_EQ(call(d.picture).alpha, 1) << "the overlay's alpha is not left behind";
        EXPECT_EQ(call(d.ornament).x, 360);
        EXPECT_EQ(call(d.ornament).y, 710);
        EXPECT_EQ(call(d.ornament).xscale, 1);

        // The next frame: the card's own text, gold, from (30, 730).
        draw_frame();
        d = find_draws(c);
        ASSERT_NE(op_karti_txt, nullptr);
        ASSERT_GT(d.text, d.ornament);
        EXPECT_EQ(call(d.text).x, 30);
        EXPECT_EQ(top_of(call(d.text)), 730);
        EXPECT_EQ(call(d.text).font, f_big);
        EXPECT_NE(gfx.drawn_text().find(opening_words(c)), std::string::npos);
        for (long i = d.text; i < static_cast<long>(gfx.calls.size()); ++i)
            if (call(i).type == draw_call::kind::text) {
                EXPECT_EQ(call(i).col, color_gold) << call(i).text;
            }
        EXPECT_LT(d.enlarged, 0);

        back();
        EXPECT_TRUE(closed());
        EXPECT_NE(r.screen_name(), "r_main") << "Back closes only the viewer";
    }
}

// Each case opens the viewer on card 0 from the gallery, waits for the text and plays its lines.
TEST_F(viewer, dragging_the_column) {
    struct drag_case {
        const char* what;
        const char* script;
        double y;  // the column's y afterwards
        int prr;   // the card enlarged afterwards
    };
    const drag_case cases[] = {
        {"a press alone moves nothing", "press 360 400", 360, 0},
        {"10 pixels is still a tap on the picture", "press 360 400\nmove 360 410\nrelease", 360, 1},
        {"11 pixels is a swipe and enlarges nothing", "press 360 400\nmove 360 389\nrelease", 349, 0},
        {"the first drag moves by exactly the pointer's movement", "press 360 600\nmove 360 420\nrelease", 180, 0},
        {"dragging down never moves below the rest place", "press 360 300\nmove 360 1200\nrelease", 360, 0},
        {"down after up stops at the rest place too", "press 360 600\nmove 360 400\nmove 360 1200", 360, 0},
        {"a swipe follows the pointer back within 10 pixels", "press 360 400\nmove 360 370\nmove 360 395", 355, 0},
        {"the next drag goes on from where the last ended",
         "press 360 600\nmove 360 500\nrelease\npress 360 900\nmove 360 850\nrelease", 210, 0},
        {"up has no limit: the column leaves the screen",
         "press 360 1270\nmove 360 10\nrelease\npress 360 1270\nmove 360 10\nrelease", 360 - 2 * 1260, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        open(&viewer::from_gallery, 0);
        frames(1);
        play(k.script);
        EXPECT_EQ(content().y, k.y);
        EXPECT_EQ(content().prr, k.prr);
        draw_frame();
        const viewer_draws d = find_draws(0);
        ASSERT_GE(d.name, 0);
        EXPECT_EQ(top_of(call(d.name)), k.y - 350);
        EXPECT_EQ(top_of(call(d.text)), k.y + 370) << "the text moves with the column";
        back();
        ASSERT_TRUE(closed());
    }
}

TEST_F(viewer, the_enlarged_card_shows_until_the_next_touch_ends_wherever_it_is) {
    const char* next_touches[] = {
        "tap 360 900",                           // on the enlarged card, off the small one
        "tap 360 360",                           // on the small card beneath it
        "tap 700 1270",                          // elsewhere
        "press 360 900\nmove 360 500\nrelease",  // a drag: the column stays still
    };
    for (const char* next : next_touches) {
        SCOPED_TRACE(next);
        open(&viewer::from_gallery, 7);
        frames(1);
        tap(360, 360);
        EXPECT_EQ(content().prr, 1);
        EXPECT_EQ(content().prr_prov, 1) << "the enlarging touch's own release is the first counted";
        draw_frame();
        const viewer_draws d = find_draws(7);
        ASSERT_GT(d.enlarged, d.text) << "on top of the column";
        EXPECT_EQ(call(d.enlarged).frame, 7);
        EXPECT_EQ(call(d.enlarged).x, 360);
        EXPECT_EQ(call(d.enlarged).y, 640);
        EXPECT_EQ(call(d.enlarged).yscale, 0.7);

        play(next);
        EXPECT_EQ(content().prr, 0);
        EXPECT_EQ(content().prr_prov, 0);
        EXPECT_EQ(content().y, 360);
        draw_frame();
        EXPECT_LT(find_draws(7).enlarged, 0);
        back();
        ASSERT_TRUE(closed());
    }
}

TEST_F(viewer, back_while_enlarged_closes_the_whole_viewer_from_either_opener) {
    for (const auto& [name, how] : openers) {
        SCOPED_TRACE(name);
        open(how, 4);
        frames(1);
        tap(360, 360);
        ASSERT_EQ(content().prr, 1);
        back();
        EXPECT_TRUE(closed());
        draw_frame();
        EXPECT_EQ(find_draws(4).enlarged, -1);
        EXPECT_EQ(find_draws(4).picture, -1);
    }
}

TEST_F(viewer, reopening_on_another_card_never_shows_the_earlier_text) {
    for (const auto& [name, how] : openers) {
        SCOPED_TRACE(name);
        open(how, 2);
        frames(1);
        ASSERT_NE(gfx.drawn_text().find(opening_words(2)), std::string::npos);
        back();
        open(how, 15);
        EXPECT_EQ(op_karti_txt, nullptr);
        EXPECT_EQ(gfx.drawn_text().find(opening_words(2)), std::string::npos);
        draw_frame();
        EXPECT_EQ(gfx.drawn_text().find(opening_words(2)), std::string::npos);
        EXPECT_NE(gfx.drawn_text().find(opening_words(15)), std::string::npos);
        back();
    }
}

// Back is not the only way out: a screen may end under an open viewer, and the next spread screen must
// still be left with Back.
TEST_F(viewer, leaving_the_screen_under_an_open_viewer_closes_it) {
    for (const auto& [name, how] : openers) {
        SCOPED_TRACE(name);
        open(how, 9);
        frames(1);
        ASSERT_NE(op_karti_txt, nullptr);
        r.goto_screen("r_main");
        frames(1);
        EXPECT_TRUE(closed());
        from_spread(3);
        back();
        frames(1);
        EXPECT_EQ(r.screen_name(), "r_main");
    }
}

TEST_F(viewer, the_scene_dump_shows_the_viewer_and_its_globals) {
    open(&viewer::from_spread, 6);
    const auto path =
        std::filesystem::temp_directory_path() /
        ("tarot_viewer_dump_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
    platform::play_script(r, platform::parse_script("press 360 500\nmove 360 440\ndump " + path.string()),
                          [](const std::string&) {});
    std::ostringstream all;
    all << std::ifstream(path).rdbuf();
    std::filesystem::remove(path);
    const test_json::value doc = test_json::parse(all.str());
    EXPECT_EQ(doc["globals"]["fr_vibor"].num(), 1);
    EXPECT_EQ(doc["globals"]["nmb_karti"].num(), 6);
    EXPECT_GT(doc["globals"]["op_karti_txt"].num(), 8) << "its lines: four headings and four bodies at least";
    int backdrops = 0;
    for (const auto& o : doc["objects"].arr()) {
        if (o["type"].str() == "_opisanie_karti") {
            ++backdrops;
            EXPECT_EQ(o["depth"].num(), depth::viewer_backdrop);
        }
        if (o["type"].str() != "_pokaz_karti") continue;
        EXPECT_EQ(o["x"].num(), 360);
        EXPECT_EQ(o["y"].num(), 300);
        EXPECT_EQ(o["depth"].num(), depth::viewer);
        const auto& f = o["fields"];
        EXPECT_EQ(f["scl"].num(), 0.35);
        EXPECT_EQ(f["pr"].num(), 1);
        EXPECT_EQ(f["yy"].num(), 500);
        EXPECT_EQ(f["swipe"].num(), 1);
        EXPECT_EQ(f["myy"].num(), 360);
        EXPECT_EQ(f["prr"].num(), 0);
        EXPECT_EQ(f["prr_prov"].num(), 0);
    }
    EXPECT_EQ(backdrops, 1);
}
