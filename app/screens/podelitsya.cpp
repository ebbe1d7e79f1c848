// Sharing a reading: the question about its note, and what its picture shows at the share's scale, handed
// to the platform, which makes the picture off the frame.
#include "screens/podelitsya.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "content/spreads.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/utf8.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "platform/runtime.hpp"
#include "screens/knopka.hpp"
#include "screens/podtverzhdenie.hpp"
#include "screens/rasklad.hpp"
#include "sprites.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tarot {
namespace {

constexpr double canvas_w = 720, canvas_h = 1280;
constexpr double share_scale = 1.5;  // 1080 x 1920
constexpr double note_inset = 20;

// "2027-01-05 10.00": the local date and time, in a form every file system takes.
std::string file_date(platform::wall_time t) {
    const std::time_t local = static_cast<std::time_t>(t.utc_ms / 1000 + t.offset_min * 60);
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return buf;
}

void draw_small(double x, double y, const std::string& text) {
    const platform::draw_state saved = platform::state();
    platform::draw_set_font(f_melkiy);
    platform::draw_set_colour(dim_ivory);
    platform::draw_set_halign(2);
    platform::draw_set_valign(0);
    platform::draw_text(x, y, text);
    platform::state() = saved;
}

void tell(const platform::share_outcome& o) {
    auto& gfx = platform::rt().gfx();
    if (o.cancelled) return;
    if (!o.error.empty())
        gfx.show_message("Не удалось поделиться картинкой: " + o.error);
    else if (!o.where.empty() && o.where != "download")
        gfx.show_message("Картинка сохранена: " + o.where);
}

bool has_visible_text(const std::string& note) { return note.find_first_not_of(" \t\r\n") != std::string::npos; }

// The note as typed, never read as markup, in ivory italic on a dark panel in gold lines. A note longer
// than the box ends at the last word that fits, with an ellipsis: the longest prefix that fits is found
// by halving, then cut back to a space.
void draw_note(const place_box& box, const std::string& note) {
    draw_panel(box.x1, box.y1, box.x2, box.y2);
    const double w = box.x2 - box.x1 - 2 * note_inset, h = box.y2 - box.y1 - 2 * note_inset;
    const auto markup = [&](std::size_t bytes) {
        return ts_colour(ivory) + ts_plain(note.substr(0, bytes)) + (bytes < note.size() ? "…" : "");
    };
    const auto fits = [&](std::size_t chars) {
        formatted_text t = text_format(markup(engine::utf8::offset(note, chars)), f_norm_italic, w);
        const bool ok = t.height <= h;
        text_format_destroy(t);
        return ok;
    };
    std::size_t shown = note.size();
    if (const std::size_t chars = engine::utf8::length(note); !fits(chars)) {
        std::size_t lo = 0, hi = chars;  // lo fits, hi does not
        while (lo + 1 < hi) {
            const std::size_t mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        shown = engine::utf8::offset(note, lo);
        if (const std::size_t space = note.find_last_of(" \n", shown); space != std::string::npos && space > 0)
            shown = note.find_last_not_of(" \n", space) + 1;
    }
    const platform::draw_state saved = platform::state();  // the layout leaves its last font set
    draw_text_special(box.x1 + note_inset, box.y1 + note_inset, markup(shown), 0, 0, f_norm_italic, w);
    platform::state() = saved;
}

}  // namespace

void share_canvas(const std::string& what, platform::wall_time when, const std::function<void()>& draw) {
    auto& gfx = platform::rt().gfx();
    const platform::draw_state saved = platform::state();
    platform::state() = {};
    gfx.share_picture(
        static_cast<int>(canvas_w), static_cast<int>(canvas_h), std::max(share_scale, gfx.output_scale()),
        [&] {
            draw();
            draw_small(canvas_w - 24, canvas_h - 40, app_name);
        },
        std::string(app_name) + " " + what + " " + file_date(when) + ".png", tell);
    platform::state() = saved;
}

void share_reading(const shared_reading& r) {
    if (!has_visible_text(r.note)) return share_reading_picture(r, false);
    ask(
        journal_text::note_in_picture_question(), journal_text::s_zametkoy, journal_text::bez_zametki,
        [r] { share_reading_picture(r, true); }, [r] { share_reading_picture(r, false); });
}

void share_reading_picture(const shared_reading& r, bool with_note) {
    const spread* s = find_spread(r.spread_id);
    std::vector<bool> reversed;
    for (const laid& c : r.cards) reversed.push_back(c.reversed);
    const std::vector<std::string> lines = s ? interpretation_lines(*s, reversed) : std::vector<std::string>{};
    const std::string date = ts_spoken(journal_text::local_date(r.when.utc_ms, r.when.offset_min));
    share_canvas(r.title, r.when, [&] {
        draw_reading_page(r.title_markup, s, lines, true);
        if (s)
            for (std::size_t k = 0; k < s->positions.size() && k < r.cards.size(); ++k)
                draw_slot(s->positions[k].x, s->positions[k].y, spr_empty_slot, s->slot_scale, s->face_scale,
                          r.cards[k].card, r.cards[k].reversed, static_cast<int>(k) + 1);
        draw_small(690, 858, date);
        if (with_note && has_visible_text(r.note)) draw_note(reading_places_for(r.spread_id).note, r.note);
    });
}

}  // namespace tarot
