// Sharing a reading: the picture drawn off the screen at the share's scale, handed to the platform.
#include "screens/podelitsya.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "content/spreads.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "platform/runtime.hpp"
#include "screens/knopka.hpp"
#include "screens/rasklad.hpp"
#include "sprites.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tarot {
namespace {

constexpr double canvas_w = 720, canvas_h = 1280;
constexpr double share_scale = 1.5;  // 1080 x 1920
constexpr platform::colour dim_ivory = platform::make_colour_rgb(190, 180, 200);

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

}  // namespace

void share_canvas(const std::string& what, platform::wall_time when, const std::function<void()>& draw) {
    auto& gfx = platform::rt().gfx();
    const platform::draw_state saved = platform::state();
    platform::state() = {};
    platform::picture p = gfx.draw_picture(static_cast<int>(canvas_w), static_cast<int>(canvas_h),
                                           std::max(share_scale, gfx.output_scale()), [&] {
                                               draw();
                                               draw_small(canvas_w - 24, canvas_h - 40, app_name);
                                           });
    platform::state() = saved;
    gfx.share_picture(std::move(p), std::string(app_name) + " " + what + " " + file_date(when) + ".png", tell);
}

void share_reading(const std::string& title_markup, const std::string& title, const std::string& spread_id,
                   const std::vector<laid>& cards, platform::wall_time when) {
    const spread* s = find_spread(spread_id);
    std::vector<bool> reversed;
    for (const laid& c : cards) reversed.push_back(c.reversed);
    const std::vector<std::string> lines = s ? interpretation_lines(*s, reversed) : std::vector<std::string>{};
    const std::string date = ts_spoken(journal_text::local_date(when.utc_ms, when.offset_min));
    share_canvas(title, when, [&] {
        draw_reading_page(title_markup, s, lines, true);
        if (s)
            for (std::size_t k = 0; k < s->positions.size() && k < cards.size(); ++k)
                draw_slot(s->positions[k].x, s->positions[k].y, spr_empty_slot, s->slot_scale, s->face_scale,
                          cards[k].card, cards[k].reversed, static_cast<int>(k) + 1);
        draw_small(690, 858, date);
    });
}

}  // namespace tarot
