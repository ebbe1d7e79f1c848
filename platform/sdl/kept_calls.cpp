// The canvas's calls kept to the end of the frame (see canvas_call): drawn there by end_frame, or at once
// when something needs the canvas before then.
#include "backend_state.hpp"

namespace platform::sdl {

namespace {

// The number of calls both begin with, their texts alike.
std::size_t same_start(const canvas_calls& a, const canvas_calls& b) {
    const std::size_t n = std::min(a.calls.size(), b.calls.size());
    std::size_t i = 0;
    for (; i < n; ++i) {
        const canvas_call& c = a.calls[i];
        if (!(c == b.calls[i])) break;
        if (c.type == canvas_call::kind::text &&
            a.text.compare(c.text_at, c.text_len, b.text, c.text_at, c.text_len))
            break;
    }
    return i;
}

}  // namespace

void sdl_backend::replay_kept() {
    auto& m = *impl_;
    m.replaying = true;
    struct done {
        bool& flag;
        ~done() { flag = false; }  // also when composing a sprite throws
    } guard{m.replaying};
    m.compose_missing(m.pending.calls);
    m.rasterise_kept_text();
    const auto& calls = m.pending.calls;
    const std::size_t from = m.start_from_composite();
    // What this frame shares with the last one, when the last one shared as much with the one before, is
    // likely to stay: kept once drawn, unless the composite in use holds it already. A start that changes
    // from frame to frame (levels arriving one by one over the gallery) would cost a copy a frame and never
    // be used; one call is not worth a copy, and would split a veil from the picture under it.
    std::size_t keep_at = 0;
    if (m.shown_valid && !m.records() && m.stack.empty()) {
        const std::size_t same = same_start(m.pending, m.shown);
        if (same > from && same >= 2 && same == m.composite.shared_before) keep_at = same;
        m.composite.shared_before = same;
    }
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (keep_at && i == keep_at) m.keep_composite(i);
        replay_call(calls[i], m.pending.text);
    }
    if (keep_at && keep_at == calls.size()) m.keep_composite(keep_at);
}

// Through a GPU renderer, the glyphs the frame's texts are still missing go into the atlas pages before
// anything of the frame is drawn: a page changed between two draws waits for every draw before it to be
// rasterised (on Mesa's llvmpipe, some milliseconds for each text with a new glyph).
void sdl_backend::impl::rasterise_kept_text() {
    if (soft) return;
    for (const canvas_call& c : pending.calls) {
        if (c.type != canvas_call::kind::text) continue;
        const int id = font_slot(c.id);
        if (id >= 0)
            drawn_font(id, scale)->rasterise_line(std::string_view(pending.text).substr(c.text_at, c.text_len));
    }
}

// The calls of the kept composite already on the canvas: all of it when the frame begins with them, else
// none.
std::size_t sdl_backend::impl::start_from_composite() {
    if (composite.calls.calls.empty() || records() || !stack.empty()) return 0;
    const std::size_t n = composite.calls.calls.size();
    if (same_start(pending, composite.calls) != n) return 0;
    SDL_RenderFlush(renderer);
    if (soft) {
        Uint32* to = soft_pixels[static_cast<std::size_t>(drawing)].data();
        const Uint32* from = composite.pixels.data();
        const auto row = static_cast<std::size_t>(canvas_pw);
        in_bands(canvas_ph, static_cast<long long>(canvas_pw) * canvas_ph, [&](int first, int end) {
            std::copy(from + row * static_cast<std::size_t>(first), from + row * static_cast<std::size_t>(end),
                      to + row * static_cast<std::size_t>(first));
        });
    } else {
        SDL_RenderCopy(renderer, composite.tex.get(), nullptr, nullptr);  // blended as none: set whole
    }
    held = {};  // it covers the whole canvas: nothing to clear
    return n;
}

// The canvas as the first `n` of the frame's calls left it.
void sdl_backend::impl::keep_composite(std::size_t n) {
    draw_held();
    SDL_RenderFlush(renderer);
    if (soft) {
        const auto& canvas_pixels = soft_pixels[static_cast<std::size_t>(drawing)];
        composite.pixels.assign(canvas_pixels.begin(), canvas_pixels.end());
    } else {
        // A copy on the GPU, where a frame's full-canvas layers (the background, a veil) are each a pass
        // over every pixel.
        if (!composite.tex) {
            composite.tex.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                                  canvas_pw, canvas_ph));
            if (!composite.tex) return;
            SDL_SetTextureBlendMode(composite.tex.get(), SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(composite.tex.get(), SDL_ScaleModeNearest);
        }
        SDL_Texture* canvas_tex = canvas[static_cast<std::size_t>(drawing)].get();
        SDL_SetRenderTarget(renderer, composite.tex.get());
        SDL_RenderCopy(renderer, canvas_tex, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, canvas_tex);
    }
    std::size_t text_end = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (pending.calls[i].type == canvas_call::kind::text)
            text_end = std::max(text_end, pending.calls[i].text_at + pending.calls[i].text_len);
    composite.calls.calls.assign(pending.calls.begin(), pending.calls.begin() + static_cast<std::ptrdiff_t>(n));
    composite.calls.text.assign(pending.text, 0, text_end);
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
