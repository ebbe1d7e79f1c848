// The journal: tabs for its two views, the readings as rows that only draw where they can be seen, and
// the card counts as bars.
//
//   rows ........... dnevnik_row, fetch_more, take_answers
//   controller ..... create, update, drag, tap, Back
//   drawing ........ the list, the statistics
#include "screens/dnevnik.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/utf8.hpp"
#include "globals.hpp"
#include "journal/app_journal.hpp"
#include "platform/draw.hpp"
#include "screens/card_face.hpp"
#include "screens/grid.hpp"
#include "screens/karta_dnya.hpp"
#include "screens/knopka.hpp"
#include "screens/screens.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

#include <algorithm>
#include <cmath>

namespace tarot {
namespace {

constexpr double list_top = 150, row_h = 236, canvas_h = 1280;
constexpr double text_x = 30, text_w = 660;
constexpr double face_scale = 0.06, face_step = 58;  // a face 50 x 86
constexpr int page_size = 20;
// Pages are asked for while less than this lies loaded below the screen's bottom edge: a quick drag
// never reaches the end of what is loaded before the next page is in.
constexpr double prefetch = 3 * 1130;

// The first line of a note, cut with an ellipsis to what fits the row; as markup that draws it as typed.
std::string first_line(const std::string& note) {
    std::string line = note.substr(0, note.find('\n'));
    auto& g = platform::rt().gfx();
    if (g.text_width(f_norm_italic, line) > text_w) {
        // The longest prefix that fits with the ellipsis, found by halving over the characters.
        std::size_t lo = 0, hi = engine::utf8::length(line);
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            const std::string cut = line.substr(0, engine::utf8::offset(line, mid)) + "…";
            if (g.text_width(f_norm_italic, cut) <= text_w)
                lo = mid;
            else
                hi = mid - 1;
        }
        line = line.substr(0, engine::utf8::offset(line, lo)) + "…";
    }
    return ts_colour(ivory) + ts_font(f_norm_italic) + ts_plain(line);
}

// A card's name without the other name in brackets, as its face has it: "Шут", not "Шут (Дурак)".
std::string short_name(int card) {
    const std::string name = card_plain_name(card);
    return name.substr(0, name.find(" ("));
}

}  // namespace

_dnevnik_contr::row dnevnik_row(journal::entry e) {
    _dnevnik_contr::row r;
    r.date = journal_text::local_date(e.utc_ms, e.offset_min);
    if (e.title_markup.empty()) e.title_markup = title_markup(e.title);  // a day's card, or an import
    if (!e.note.empty()) r.note_line = first_line(e.note);
    r.e = std::move(e);
    return r;
}

// ---------------------------------------------------------------- controller

void _dnevnik_contr::fields(platform::field_writer& out) const {
    out("pr", pr);
    out("myy", myy);
    out("swipe", swipe);
    out("sdvig", sdvig);
    out("rows", static_cast<int>(rows_.size()));
    out("view", dnevnik_vid);
    // Every loaded row as kind:id, newest first, for scripted checks.
    std::string listed;
    for (const row& w : rows_) listed += (listed.empty() ? "" : " ") + w.e.kind + ":" + w.e.id;
    out("listed", listed);
    // The newest reading as the list shows it, for scripted checks.
    if (rows_.empty()) {
        out.null("newest");
        return;
    }
    const journal::entry& e = rows_.front().e;
    out("newest_id", e.id);
    out("newest_title", e.title);
    out("newest_date", rows_.front().date);
    out("newest_note", e.note);
    auto cards = std::make_shared<std::vector<int>>();
    for (const journal::laid_card& c : e.cards) cards->push_back(c.card);
    out("newest_cards", cards);
}

void _dnevnik_contr::on_create() {
    ts_init();
    fetch_more();
    take_answers();  // a journal in line has the first page at once: the first frame shows it
    sdvig = dnevnik_sdvig;

    auto tab = [](const char* label, double x, int view) {
        auto* k = make_choice(label, x, 60, 320, 96, [view] { dnevnik_vid = view; });
        k->tab = true;
        k->active = [view] { return dnevnik_vid == view; };
    };
    tab(journal_text::rasklady, 190, 0);
    tab(journal_text::statistika, 530, 1);
    auto in_statistics = [] { return dnevnik_vid == 1; };
    // The statistics count the readings; a tap here counts the day's cards too, or leaves them out again.
    auto* day_cards = make_choice(journal_text::karty_dnya_ne_v_schyote, 360, 200, 600, 96,
                                  [] { dnevnik_s_kartami_dnya = !dnevnik_s_kartami_dnya; });
    day_cards->tab = true;
    day_cards->active = [] { return dnevnik_s_kartami_dnya; };
    day_cards->shown = in_statistics;
    day_cards_switch_ = day_cards;
    if (offer_export)
        make_knopka(knopka_icon::export_, journal_text::sohranit_kopiyu, place::export_, [] {
            if (offer_export) offer_export();
        })->shown = in_statistics;
    if (offer_import)
        make_knopka(knopka_icon::import_, journal_text::zagruzit_kopiyu, place::import_, [] {
            if (offer_import) offer_import();
        })->shown = in_statistics;
}

void _dnevnik_contr::fetch_more() {
    if (fetching_ || !more_) return;
    page_ = the_journal().newest({next_, page_size, ""});  // the readings and the day's cards
    fetching_ = true;
}

void _dnevnik_contr::take_answers() {
    if (fetching_ && page_.ready()) {
        fetching_ = false;
        first_page_ = true;
        const journal::page p = page_.value();
        if (page_.failed()) {
            more_ = false;
        } else {
            for (const journal::entry& e : p.entries) rows_.push_back(dnevnik_row(e));
            more_ = p.more;
            next_ = p.next;
        }
    }
    if (stats_asked_ && !stats_ready_ && stats_.ready()) {
        stats_ready_ = true;
        counts_ = stats_.value();
    }
}

void _dnevnik_contr::reload() {
    rows_.clear();
    more_ = true;
    fetching_ = first_page_ = false;
    next_ = {};
    sdvig = 0;
    stats_asked_ = stats_ready_ = false;
    fetch_more();
    take_answers();
}

double _dnevnik_contr::max_sdvig() const {
    return std::max(0.0, static_cast<double>(rows_.size()) * row_h - (canvas_h - list_top));
}

void _dnevnik_contr::on_update() {
    take_answers();
    if (dnevnik_vid == 1 && (!stats_asked_ || stats_with_day_cards_ != dnevnik_s_kartami_dnya)) {
        stats_ = the_journal().card_counts(dnevnik_s_kartami_dnya);
        stats_with_day_cards_ = dnevnik_s_kartami_dnya;
        stats_asked_ = true;
        stats_ready_ = false;
        take_answers();
        if (auto* k = platform::rt().resolve<_knopka>(day_cards_switch_))
            k->label = small_label(dnevnik_s_kartami_dnya ? journal_text::karty_dnya_v_schyote
                                                          : journal_text::karty_dnya_ne_v_schyote);
    }
    auto& r = platform::rt();
    if (dnevnik_vid == 0) {
        if (pr == 1 && std::abs(r.pointer_y() - myy) > grid::swipe_threshold) swipe = 1;
        if (swipe == 1) sdvig = sdvig0 + (myy - r.pointer_y());
        // Held within what is loaded; the list grows as pages come.
        sdvig = std::clamp(sdvig, 0.0, max_sdvig());
        if (static_cast<double>(rows_.size()) * row_h - (sdvig + canvas_h - list_top) < prefetch) fetch_more();
    }
}

void _dnevnik_contr::on_press() {
    if (!no_layer_open()) return;
    pr = 1;
    myy = platform::rt().pointer_y();
    sdvig0 = sdvig;
}

void _dnevnik_contr::on_release() { pr = swipe = 0; }

bool _dnevnik_contr::contains(double, double py) const { return dnevnik_vid == 0 && py >= list_top; }

void _dnevnik_contr::on_tap() {
    if (swipe != 0 || !no_layer_open()) return;
    const double at = platform::rt().pointer_y() - list_top + sdvig;
    const auto k = static_cast<std::size_t>(std::floor(at / row_h));
    if (at < 0 || k >= rows_.size()) return;
    dnevnik_sdvig = sdvig;
    if (rows_[k].e.kind == journal::kind_day_card) {
        karta_dnya_iz_dnevnika = rows_[k].e;
        platform::rt().goto_screen("r_karta_dnya");
        return;
    }
    otkrytaya_zapis = rows_[k].e;
    platform::rt().goto_screen("r_zapis");
}

void _dnevnik_contr::on_key_release(int key) {
    if (key != platform::key_back) return;
    // The next visit starts at the top of the readings.
    dnevnik_sdvig = 0;
    dnevnik_vid = 0;
    platform::rt().goto_screen("r_main");
}

// ---------------------------------------------------------------- drawing

void _dnevnik_contr::on_draw() {
    platform::draw_sprite(spr_fon, 0, 0, 0);
    if (dnevnik_vid == 0)
        draw_list();
    else
        draw_statistics();
    // The band of the tabs, over whatever scrolled beneath it.
    platform::draw_sprite_part_ext(spr_fon, 0, 0, 0, 720, list_top - 10, 0, 0, 1, 1, 16777215, 1);
    platform::draw_sprite_ext(spr_venzel, 0, 360, list_top - 22, 1, 1);
}

void _dnevnik_contr::draw_list() {
    if (rows_.empty()) {
        if (!first_page_) {
            draw_text_special(360, 420, journal_text::loading(), 1, 0, f_norm, 600);
            return;
        }
        platform::draw_sprite_ext(spr_znachki, static_cast<int>(knopka_icon::dnevnik), 360, 330, 1.4, 1.4);
        draw_text_special(360, 420, journal_text::empty_journal(), 1, 0, f_norm, 600);
        return;
    }
    const platform::draw_state saved = platform::state();
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor((sdvig - 10) / row_h)));
    for (std::size_t k = first; k < rows_.size(); ++k) {
        const double top = list_top + static_cast<double>(k) * row_h - sdvig;
        if (top > canvas_h) break;
        const row& w = rows_[k];
        platform::draw_set_font(f_melkiy);
        platform::draw_set_colour(dim_ivory);
        platform::draw_set_halign(0);
        platform::draw_set_valign(0);
        platform::draw_text(text_x, top + 12, w.date);
        draw_text_special(text_x, top + 42, w.e.title_markup, 0, 0, f_label, text_w);
        double x = text_x + 25;
        for (const journal::laid_card& c : w.e.cards) {
            draw_card_face(c.card, x, top + 138, face_scale, c.reversed);
            x += face_step;
        }
        if (!w.note_line.empty()) draw_text_special(text_x, top + 186, w.note_line, 0, 0, f_norm_italic);
        platform::draw_set_colour(color_gold);
        platform::draw_set_alpha(0.35);
        platform::draw_line_width(text_x, top + row_h - 1, text_x + text_w, top + row_h - 1, 1);
        platform::draw_set_alpha(1);
    }
    platform::state() = saved;
}

void _dnevnik_contr::draw_statistics() {
    if (!stats_ready_) return;
    if (counts_.entries == 0) {
        platform::draw_sprite_ext(spr_znachki, static_cast<int>(knopka_icon::statistika), 360, 330, 1.4, 1.4);
        draw_text_special(360, 420, journal_text::empty_statistics(), 1, 0, f_norm, 600);
        return;
    }
    const platform::draw_state saved = platform::state();
    draw_text_special(
        360, 150,
        small_label(journal_text::counted_entries(counts_.entries - counts_.day_cards, counts_.day_cards)), 1, 0,
        f_melkiy);

    int most = 1;
    for (const journal::card_count& c : counts_.cards) most = std::max(most, c.count);
    constexpr double first_y = 270, step = 40, bar_x = 340, bar_w = 290;
    double y = first_y;
    for (const journal::card_count& c : counts_.cards) {
        platform::draw_sprite_ext(spr_carts, c.card, 46, y, 0.028, 0.028);
        platform::draw_set_font(f_melkiy);
        platform::draw_set_valign(1);
        platform::draw_set_halign(0);
        platform::draw_set_colour(ivory);
        platform::draw_text(72, y, short_name(c.card));
        platform::draw_set_colour(color_gold);
        platform::draw_set_alpha(0.25);
        platform::draw_rectangle(bar_x, y - 7, bar_x + bar_w, y + 7);
        platform::draw_set_alpha(1);
        if (c.count > 0) platform::draw_rectangle(bar_x, y - 7, bar_x + bar_w * c.count / most, y + 7);
        platform::draw_set_halign(2);
        platform::draw_text(690, y, std::to_string(c.count));
        y += step;
    }
    platform::state() = saved;
}

// ---------------------------------------------------------------- what a screen reader hears

// Each reading on the canvas is a button that opens it, saying what its row shows.
void _dnevnik_contr::describe(platform::semantics& out) const {
    out.title(journal_text::dnevnik);
    if (dnevnik_vid == 1) {
        if (!stats_ready_) return;
        if (counts_.entries == 0)
            out.text(ts_spoken(journal_text::empty_statistics()));
        else
            out.text(
                ts_spoken(journal_text::counted_entries(counts_.entries - counts_.day_cards, counts_.day_cards)));
        for (const journal::card_count& c : counts_.cards)
            if (counts_.entries > 0)
                out.text(std::string(card_plain_name(c.card)) + ": " + std::to_string(c.count));
        return;
    }
    if (rows_.empty()) out.text(ts_spoken(first_page_ ? journal_text::empty_journal() : journal_text::loading()));
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const double top = list_top + static_cast<double>(k) * row_h - sdvig;
        if (top + row_h / 2 < list_top) continue;
        if (top > canvas_h) break;
        const row& w = rows_[k];
        std::string label = ts_spoken(w.date) + ", " + ts_spoken(w.e.title_markup) + ":";
        for (std::size_t i = 0; i < w.e.cards.size(); ++i)
            label += (i ? ", " : " ") + std::string(card_plain_name(w.e.cards[i].card));
        if (!w.note_line.empty()) label += ". " + ts_spoken(w.note_line);
        out.button(std::move(label), text_x, std::max(top, list_top), text_x + text_w, top + row_h);
    }
}

}  // namespace tarot
