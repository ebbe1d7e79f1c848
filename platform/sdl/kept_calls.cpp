// The canvas's calls kept to the end of the frame (see canvas_call): drawn there by end_frame, or at once
// when something needs the canvas before then.
#include "backend_state.hpp"

namespace platform::sdl {

void sdl_backend::replay_kept() {
    auto& m = *impl_;
    m.replaying = true;
    struct done {
        bool& flag;
        ~done() { flag = false; }  // also when composing a sprite throws
    } guard{m.replaying};
    m.compose_missing(m.pending.calls);
    for (const canvas_call& c : m.pending.calls) replay_call(c, m.pending.text);
}

// One kept call drawn where drawing goes now, with m.replaying set: its sprite from the level kept with it.
void sdl_backend::replay_call(const canvas_call& c, std::string_view text) {
    auto& m = *impl_;
    const auto& v = c.v;
    switch (c.type) {
        case canvas_call::kind::text:
            draw_text(v[0], v[1], text.substr(c.text_at, c.text_len),
                      text_style{c.id, c.col, c.alpha, c.halign, c.valign});
            break;
        case canvas_call::kind::sprite:
            m.replay_level = c.level;
            draw_sprite(c.id, c.frame, v[0], v[1], v[2], v[3], c.col, c.alpha);
            break;
        case canvas_call::kind::sprite_part:
            m.replay_level = c.level;
            draw_sprite_part(c.id, c.frame, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], c.col, c.alpha);
            break;
        case canvas_call::kind::rect:
            fill_rect(v[0], v[1], v[2], v[3], c.col, c.alpha);
            break;
        case canvas_call::kind::line:
            draw_line(v[0], v[1], v[2], v[3], v[4], c.col, c.alpha);
            break;
        case canvas_call::kind::clear:
            clear(c.col, c.alpha);
            break;
        case canvas_call::kind::target:
            draw_target(c.id, v[0], v[1], c.alpha);
            break;
    }
}

void sdl_backend::draw_kept_now() {
    auto& m = *impl_;
    if (m.direct) return;
    m.direct = true;
    m.canvas_begin();
    replay_kept();
    m.pending_targets.clear();
}

}  // namespace platform::sdl
