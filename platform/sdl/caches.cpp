// The cap over composed sprite levels and glyph atlases of other scales, least recently drawn first.
#include "backend_state.hpp"

#include <algorithm>

namespace platform::sdl {

// Every composed sprite level and glyph atlas, and the canvas's kept composite: the caches that the cap
// bounds. The composite is drawn every frame, so it stays and older levels make room for it.
std::size_t sdl_backend::impl::cache_bytes() const {
    std::size_t n = level_bytes + composite.pixels.capacity() * sizeof(Uint32);
    if (composite.tex) n += static_cast<std::size_t>(canvas_pw) * static_cast<std::size_t>(canvas_ph) * 4;
    for (const auto& f : fonts)
        if (f) n += f->bytes();
    for (const auto& [key, e] : scaled_fonts) n += e.atlas ? e.atlas->bytes() : 0;
    return n;
}

// Over the cap, the least recently drawn sprite levels and glyph atlases of other scales go first. What
// this frame drew stays, so one frame that needs more than the cap does not compose everything again; the
// logical atlases hold the metrics and stay too.
void sdl_backend::impl::trim_caches() {
    if (!stretched.empty() && stretched_used + 1 < frames_shown) stretched.release();  // nothing grows now
    std::size_t total = cache_bytes();
    if (total <= sdl_backend::cache_cap) return;
    struct entry {
        std::uint64_t used;
        std::size_t bytes;
        sprite_rec* sprite;  // a level of it, or else a scaled atlas
        std::uint64_t level;
        std::pair<int, long> font;
    };
    std::vector<entry> all;
    for (auto& [id, r] : sprites)
        for (const auto& [key, l] : r.levels) all.push_back({l.used, l.bytes, &r, key, {}});
    for (const auto& [key, e] : scaled_fonts)
        all.push_back({e.used, e.atlas ? e.atlas->bytes() : 0, nullptr, 0, key});
    std::sort(all.begin(), all.end(), [](const entry& a, const entry& b) { return a.used < b.used; });
    for (const entry& e : all) {
        if (total <= sdl_backend::cache_cap || e.used >= frames_shown) break;
        total -= e.bytes;
        if (e.sprite) {
            level_bytes -= e.bytes;
            e.sprite->levels.erase(e.level);
        } else {
            scaled_fonts.erase(e.font);
        }
    }
}

std::size_t sdl_backend::cache_bytes() const { return impl_->cache_bytes(); }

}  // namespace platform::sdl
