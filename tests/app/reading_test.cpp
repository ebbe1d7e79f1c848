// A reading as a user lays it out: the spread screen's slots, the card picker over it, picks, drags, Back.
#include "content/content.hpp"
#include "content/deck.hpp"
#include "content/spreads.hpp"
#include "journal/app_journal.hpp"
#include "platform/random.hpp"
#include "reading_fixture.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/rasklad.hpp"
#include "screens/spisok_kard.hpp"

#include <set>

using namespace tarot;
using app_test::grid_x;
using app_test::grid_y;
using app_test::reading;

TEST_F(reading, every_spread_lays_out_its_slots_and_after_the_last_pick_its_interpretation_list) {
    for (const spread& s : spreads()) {
        SCOPED_TRACE(std::string(s.id));
        open(std::string(s.id));
        const auto placed = slots();
        ASSERT_EQ(placed.size(), s.positions.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i]->x, s.positions[i].x);
            EXPECT_EQ(placed[i]->y, s.positions[i].y);
            EXPECT_EQ(placed[i]->nmb, static_cast<int>(i));
            EXPECT_EQ(placed[i]->scl, s.slot_scale);
        }
        fill_all();
        EXPECT_EQ(controller().vsekarti, 1);
        draw_frame();
        // Card faces at the spread's face scale, distinct and marked used.
        std::set<int> cards;
        for (const auto& c : sprite_draws(spr_carts)) {
            EXPECT_EQ(c.xscale, s.face_scale);
            cards.insert(c.frame);
        }
        EXPECT_EQ(cards.size(), s.positions.size());
        for (int c : cards) EXPECT_EQ((*list2)[static_cast<std::size_t>(c)], 1);
        // One list line per position: "k) " in gold, then the meaning, at the tabled y, from x 30.
        for (std::size_t k = 0; k < s.positions.size(); ++k) {
            const std::string number = std::to_string(k + 1) + ") ";
            const std::string& meaning = znach[static_cast<std::size_t>(s.positions[k].meaning)];
            const std::string meaning_text = meaning.substr(meaning.rfind(">>") + 2);
            bool number_seen = false, meaning_seen = false;
            for (const auto& t : gfx.texts()) {
                if (t.y < s.positions[k].line_y - 1 || t.y > s.positions[k].line_y + 40) continue;
                if (t.text == number && t.x == 30) number_seen = true;
                if (t.text == meaning_text) meaning_seen = true;
            }
            EXPECT_TRUE(number_seen && meaning_seen) << number << meaning_text;
        }
        back();
        frames(1);
        EXPECT_EQ(r.screen_name(), "r_main");
    }
}

TEST_F(reading, the_hint_shows_until_the_last_slot_is_filled_and_the_heading_starts_at_x_30) {
    open("p n b");
    draw_frame();
    EXPECT_NE(gfx.drawn_text().find("Нажмите на\u00A0пустую позицию."), std::string::npos);
    fill(0, 0);
    fill(1, 1);
    EXPECT_EQ(controller().vsekarti, 0);
    fill(2, 2);
    draw_frame();
    const std::string all_text = gfx.drawn_text();
    EXPECT_EQ(all_text.find("Нажмите"), std::string::npos);
    bool heading = false;
    for (const auto& t : gfx.texts())
        if (t.text == "Толкование расклада:" && t.col == color_gold) {  // not its black outline
            heading = true;
            EXPECT_EQ(t.x, 30);
            EXPECT_GE(t.y, 850);
            EXPECT_LE(t.y, 850 + platform::fake_backend::font_line_height(f_heading));
            EXPECT_EQ(t.font, f_heading);
        }
    EXPECT_TRUE(heading);
}

TEST_F(reading, the_picker_shows_the_deck_in_order_with_used_cards_face_up_and_refused) {
    open("p n b");
    tap(140, 360);
    ASSERT_TRUE(picker_open());
    EXPECT_EQ(znach_nachalo, viberi_kartu + znach[1]);
    EXPECT_EQ(controller().vibor_karti, 1);
    ASSERT_EQ(all<_kards>().size(), 22u);
    for (int n = 0; n < 22; ++n) {
        ASSERT_NE(grid_card(n), nullptr) << n;
        EXPECT_EQ(grid_card(n)->nmb, (*list)[static_cast<std::size_t>(n)]);
    }
    draw_frame();
    EXPECT_EQ(sprite_draws(spr_rubashka).size(), 22u) << "the first opening shows 22 backs";

    const int first = (*list)[5];
    tap(grid_x(5), grid_y(5));
    frames(9);
    tap(700, 1270);
    EXPECT_EQ(slots()[0]->card, first);
    EXPECT_EQ(znach_nachalo, "");

    tap(360, 360);
    ASSERT_TRUE(picker_open());
    draw_frame();
    std::vector<platform::draw_call> faces;
    for (const auto& c : sprite_draws(spr_carts))
        if (c.xscale == 0.14) faces.push_back(c);  // the grid's, not the slot's beneath the picker
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].frame, first);
    EXPECT_EQ(faces[0].xscale, 0.14);
    EXPECT_EQ(faces[0].x, grid_x(5));
    tap(grid_x(5), grid_y(5));
    frames(12);
    EXPECT_EQ(slots()[1]->card, -1) << "a used card is refused";
    EXPECT_EQ(ogranichenie_vibora, 0);
    EXPECT_TRUE(picker_open());
}

TEST_F(reading, dragging_the_grid_stays_within_its_range) {
    open("odna karta situaciya");
    tap(360, 360);
    const auto row0 = [&] { return grid_card(0)->y; };
    const auto last = [&] { return grid_card(21)->y; };
    struct move {
        double from, to, row0_after;
    };
    const move moves[] = {
        {600, 900, 360},    // down at the start: nothing
        {1000, 500, -140},  // up by 500
        {1100, 100, -560},  // up by 1000 more: stops 920 above the start
        {200, 1200, 360},   // all the way down: back at the start, never below
    };
    for (const move& m : moves) {
        drag(300, m.from, m.to);
        EXPECT_EQ(row0(), m.row0_after) << m.from << " -> " << m.to;
    }
    drag(300, 1200, 0);
    EXPECT_EQ(last(), 690) << "the last row at 690 at the top of the range";
    EXPECT_EQ(slots()[0]->card, -1) << "drags pick nothing";
}

TEST_F(reading, a_press_that_moves_ten_pixels_picks_and_eleven_only_scrolls) {
    struct touch {
        double moved;
        bool picks;
    };
    for (const touch t : {touch{10, true}, touch{-10, true}, touch{11, false}, touch{-11, false}}) {
        open("odna karta situaciya");
        tap(360, 360);
        const double x = grid_x(6), y = grid_y(6);
        play("press " + std::to_string(x) + " " + std::to_string(y) + "\nmove " + std::to_string(x) + " " +
             std::to_string(y + t.moved) + "\nrelease");
        EXPECT_EQ(slots()[0]->card != -1, t.picks) << t.moved;
        back();
        back();
        frames(1);
    }
}

TEST_F(reading, a_drag_that_comes_back_still_picks_nothing) {
    open("odna karta situaciya");
    tap(360, 360);
    const double x = grid_x(6), y = grid_y(6);
    play("press " + std::to_string(x) + " " + std::to_string(y) + "\nmove " + std::to_string(x) + " " +
         std::to_string(y - 40) + "\nmove " + std::to_string(x) + " " + std::to_string(y) + "\nrelease");
    EXPECT_EQ(slots()[0]->card, -1);
}

TEST_F(reading, the_enlarged_copy_grows_and_a_release_closes_the_picker_from_the_ninth_update) {
    for (const int updates : {8, 9}) {
        open("odna karta situaciya");
        tap(360, 360);
        const int card = (*list)[0];
        tap(grid_x(0), grid_y(0));  // the release of this tap finds the copy at 0.1: it stays open
        _kards* picked = grid_card(0);
        EXPECT_EQ(picked->depth, -6);
        EXPECT_EQ(slots()[0]->card, card) << "placed at once";
        // The pick's own frame runs the first update and the press frame below another, so the release
        // arrives after `updates` updates.
        frames(updates - 2);
        play("press 700 1270\nrelease");
        EXPECT_EQ(picker_open(), updates == 8) << "a release after " << updates << " updates";
        if (picker_open()) {
            frames(5);
            EXPECT_EQ(picked->scl, 0.6) << "stops at 0.6";
            draw_frame();
            const auto copy = sprite_draws(spr_carts).back();
            EXPECT_EQ(copy.x, 360);
            EXPECT_EQ(copy.y, 640);
            EXPECT_EQ(copy.xscale, 0.6);
            back();
        }
        EXPECT_FALSE(r.exists<_kards>());
        EXPECT_FALSE(r.exists<_shapka>());
        EXPECT_EQ(controller().vibor_karti, 0);
        back();
        frames(1);
    }
}

TEST_F(reading, back_closes_the_picker_keeping_a_pick_or_leaving_the_slot_empty) {
    open("p n b");
    tap(140, 360);
    back();
    EXPECT_FALSE(picker_open());
    EXPECT_FALSE(r.exists<_kards>() || r.exists<_shapka>());
    EXPECT_EQ(slots()[0]->card, -1);
    EXPECT_EQ(znach_nachalo, "");
    EXPECT_EQ(r.screen_name(), "r_rasklad");

    fill(0, 0);
    fill(1, 1);
    tap(580, 360);
    tap(grid_x(2), grid_y(2));
    frames(2);  // still growing
    back();
    EXPECT_FALSE(picker_open());
    EXPECT_NE(slots()[2]->card, -1) << "the picked card stays in its slot";
    EXPECT_EQ(controller().vsekarti, 1) << "and the list shows";
    back();
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_main");
}

TEST_F(reading, no_tap_passes_through_a_layer) {
    open("p n b");
    // The tap that opens the picker lies over a grid card too: the new cards do not take it.
    tap(400, 360);
    ASSERT_TRUE(picker_open());
    EXPECT_EQ(ogranichenie_vibora, 0);
    // A tap where another empty slot lies opens nothing beneath the picker.
    tap(580, 200);
    EXPECT_EQ(r.count<_spisok_kard>(), 1);
    EXPECT_EQ(znach_nachalo, viberi_kartu + znach[2]);
    // The release that closes the picker lies over the empty third slot: it opens nothing.
    tap(grid_x(1), grid_y(1));
    frames(9);
    tap(580, 360);
    EXPECT_FALSE(picker_open());
    EXPECT_EQ(znach_nachalo, "");
    // A filled slot opens the viewer; while it is open, no slot takes a tap.
    tap(360, 360);
    ASSERT_TRUE(r.exists<_opisanie_karti>());
    tap(140, 360);
    tap(580, 360);
    EXPECT_FALSE(picker_open());
    EXPECT_EQ(r.count<_opisanie_karti>(), 1);
    back();
    EXPECT_FALSE(r.exists<_opisanie_karti>());
    EXPECT_EQ(fr_vibor, 0);
    back();
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_main");
}

TEST_F(reading, an_ended_slot_is_never_written_through) {
    open("p n b");
    tap(140, 360);
    const platform::object_ref stale = slots()[0];
    slots()[0]->destroy();
    frames(1);
    // Another slot may now take the ended one's place in memory; it must not receive the card.
    r.create<_posadka>(700, 1200);
    id_posadki = stale;  // a leftover reference
    tap(grid_x(0), grid_y(0));
    for (auto* s : slots()) EXPECT_EQ(s->card, -1);
    EXPECT_EQ((*list2)[static_cast<std::size_t>((*list)[0])], 1) << "the pick itself still counts";
}

TEST_F(reading, an_unknown_spread_shows_title_and_hint_and_back_leaves) {
    vibranniy_rasklad = menu_text[7];
    open("no such spread");
    EXPECT_TRUE(slots().empty());
    draw_frame();
    const std::string text = gfx.drawn_text();
    EXPECT_NE(text.find("ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ"), std::string::npos);
    EXPECT_NE(text.find("Нажмите"), std::string::npos);
    back();
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_main");
}

TEST_F(reading, leaving_shows_an_interstitial_only_when_one_is_ready) {
    platform::ads& ad = platform::advertising();
    for (const bool ready : {false, true}) {
        open("p n b");
        if (ready) {
            gfx.clock_ms += platform::ads::load_delay_ms;
            frames(1);
        }
        ASSERT_EQ(ad.interstitial_ready(), ready);
        back();
        EXPECT_EQ(ad.showing(), ready);
        frames(1);
        EXPECT_EQ(r.screen_name(), "r_main");
        if (ready) {
            play("key 8");  // Back closes the interstitial, not the menu level
            EXPECT_FALSE(ad.showing());
        }
    }
}

// Gold over card art can vanish (the wheel's hub, Мир's centre): a laid card's number stands on a dark
// badge drawn under it, centred on the slot; an empty slot's number needs none.
TEST_F(reading, a_laid_cards_position_number_sits_on_a_dark_badge) {
    open("p n b");
    fill(1, 0);
    draw_frame();
    const auto badges = sprite_draws(spr_badge);
    ASSERT_EQ(badges.size(), 1u) << "only the filled slot";
    EXPECT_EQ(badges[0].x, 360);
    EXPECT_EQ(badges[0].y, 360);
    std::size_t badge_at = gfx.calls.size(), number_at = 0, face_at = 0;
    for (std::size_t i = 0; i < gfx.calls.size(); ++i) {
        const auto& c = gfx.calls[i];
        if (c.type == platform::draw_call::kind::sprite && c.id == spr_badge) badge_at = i;
        if (c.type == platform::draw_call::kind::sprite && c.id == spr_carts) face_at = i;
        if (c.type == platform::draw_call::kind::text && c.text == "2" && c.x == 360) number_at = i;
    }
    EXPECT_LT(face_at, badge_at) << "over the card";
    EXPECT_LT(badge_at, number_at) << "under the number";
    for (const auto& t : gfx.texts())
        if (t.text == "2" && t.x == 360) {
            EXPECT_EQ(t.font, f_posadka);
            EXPECT_EQ(t.col, color_gold);
        }
}

// The journal keeps each reading the moment it is whole, and nothing of one left half-done.
TEST_F(reading, a_finished_reading_is_saved_once_with_its_cards_in_position_order) {
    for (const spread& s : spreads()) {
        SCOPED_TRACE(std::string(s.id));
        open(std::string(s.id));
        const std::size_t before = the_journal().everything().wait().size();
        // Filled last slot first, so that the order of picking is not the order of positions.
        for (std::size_t i = s.positions.size(); i-- > 1;) fill(i, static_cast<int>(i));
        EXPECT_EQ(the_journal().everything().wait().size(), before);
        fill(0, 0);
        ASSERT_EQ(the_journal().everything().wait().size(), before + 1);
        const std::optional<journal::entry> found = the_journal().find(saved_reading_id).wait();
        ASSERT_TRUE(found);
        const journal::entry& e = *found;
        EXPECT_EQ(e.kind, journal::kind_reading);
        EXPECT_EQ(e.spread_id, s.id);
        ASSERT_EQ(e.cards.size(), s.positions.size());
        const auto placed = slots();
        for (std::size_t k = 0; k < placed.size(); ++k) EXPECT_EQ(e.cards[k].card, placed[k]->card);
        // Looking at a card and closing it is no second save.
        tap(placed[0]->x, placed[0]->y);
        frames(2);
        back();
        frames(1);
        EXPECT_EQ(the_journal().everything().wait().size(), before + 1);
        back();
        frames(1);
    }
    open(std::string(spreads().back().id));  // a spread of more than one position, left after one pick
    ASSERT_GT(slots().size(), 1u);
    fill(0, 0);
    back();
    frames(1);
    std::size_t readings = 0;  // the top menu also keeps the day's card
    for (const journal::entry& e : the_journal().everything().wait()) readings += e.kind == journal::kind_reading;
    EXPECT_EQ(readings, spreads().size());
}

TEST_F(reading, the_saved_title_is_the_menu_label_as_plain_text_and_as_drawn) {
    play("tap 360 780\ntap 360 780\ntap 360 910\nwait 1");  // ГАДАТЬ, СИТУАЦИЯ, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ
    ASSERT_EQ(r.screen_name(), "r_rasklad");
    fill_all();
    const std::optional<journal::entry> e = the_journal().find(saved_reading_id).wait();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title, "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ");
    EXPECT_EQ(e->title_markup, vibranniy_rasklad);
    EXPECT_EQ(e->title_markup, title_markup(e->title));  // an imported title looks the same
}

TEST_F(reading, reversed_cards_come_out_turned_noted_in_the_list_and_read_reversed_first) {
    perevernutye_karty = true;
    platform::random_fix(31);
    open("ciganskiy");
    fill_all();
    perevernutye_karty = false;
    int reversed = 0;
    for (auto* slot : slots()) {
        EXPECT_EQ(slot->perevernuta, perevernuta(slot->card) ? 1 : 0) << "slot " << slot->nmb;
        reversed += slot->perevernuta;
    }
    ASSERT_GT(reversed, 0) << "this seed lays reversed cards";
    ASSERT_LT(reversed, static_cast<int>(slots().size())) << "and upright ones";
    const std::optional<journal::entry> saved = the_journal().find(saved_reading_id).wait();
    ASSERT_TRUE(saved);
    for (auto* slot : slots())
        EXPECT_EQ(saved->cards.at(static_cast<std::size_t>(slot->nmb)).reversed, slot->perevernuta == 1);

    draw_frame();
    const double face = find_spread("ciganskiy")->face_scale;
    for (const auto& c : sprite_draws(spr_carts)) {
        const double s = perevernuta(c.frame) ? -face : face;  // half a turn: mirrored both ways
        EXPECT_EQ(c.xscale, s) << "card " << c.frame;
        EXPECT_EQ(c.yscale, s) << "card " << c.frame;
    }
    std::set<long> noted_lines;  // drawn with its outline, several times a line
    for (const auto& c : gfx.calls)
        if (c.type == platform::draw_call::kind::text && c.text.find("перевёрнута") != std::string::npos)
            noted_lines.insert(std::lround(c.y / 10));
    EXPECT_EQ(noted_lines.size(), static_cast<std::size_t>(reversed)) << "a note on each reversed position's line";

    _posadka* turned = nullptr;
    for (auto* slot : slots())
        if (slot->perevernuta == 1) turned = slot;
    tap(turned->x, turned->y);
    frames(3);
    EXPECT_EQ(karta_perevernuta, 1);
    ASSERT_NE(op_karti_txt, nullptr);
    draw_frame();
    std::string first_text;
    for (const auto& c : gfx.calls)
        if (c.type == platform::draw_call::kind::text && first_text.empty() && c.text.find("Перевёрнутая") == 0)
            first_text = c.text;
    EXPECT_FALSE(first_text.empty()) << "the description reads the reversed section";
    for (const auto& c : sprite_draws(spr_carts)) EXPECT_LT(c.xscale, 0) << "the viewer's picture turned too";
}
