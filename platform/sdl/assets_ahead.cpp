#include "assets_ahead.hpp"

#include "platform/stop_signal.hpp"

#include <new>
#include <utility>

namespace platform::sdl {

namespace {

// Widths must add up per character (the layout hyphenates on that), and scale linearly: no kerning,
// and no hinting, which would fit each advance to whole pixels of its own size.
void set_up(TTF_Font* f, const font_def& def) {
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_NONE);
    if (def.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
}

}  // namespace

opened_font open_font(const font_def& def) {
    opened_font out;
    out.face.reset(TTF_OpenFont(def.file.c_str(), def.pixel_size));
    if (!out.face) {
        out.error = TTF_GetError();
        return out;
    }
    set_up(out.face.get(), def);
    // Advances measured at 64 times the size: a 64th of a pixel, FreeType's own unit, at this size.
    if (def.pixel_size * 64L <= 65535) {
        const auto dpi = static_cast<unsigned>(72 * def.pixel_size * 64);
        out.measure.reset(TTF_OpenFontDPI(def.file.c_str(), 1, dpi, dpi));
        if (out.measure) set_up(out.measure.get(), def);
    }
    return out;
}

assets_ahead::assets_ahead(std::function<asset_table()> read) : read_(std::move(read)) {
    ttf_started_ = TTF_Init() == 0;  // if not, the backend's own start fails and says why
#ifndef __EMSCRIPTEN__
    const stop_signals_blocked main_thread_only;
    worker_ = SDL_CreateThread(
        [](void* self) {
            auto& ahead = *static_cast<assets_ahead*>(self);
            ahead.read_table();
            if (!ahead.failed_) ahead.open_fonts();
            return 0;
        },
        "assets ahead", this);
    // Without a thread, each is done as it is taken.
#endif
}

assets_ahead::~assets_ahead() {
    wait();
    fonts_.clear();
    if (ttf_started_) TTF_Quit();
}

void assets_ahead::read_table() {
    read_done_ = true;
    try {
        table_ = read_();
    } catch (...) {
        failed_ = std::current_exception();
    }
}

void assets_ahead::open_fonts() {
    if (!ttf_started_) return;
    try {
        fonts_.resize(table_.fonts.size());
        for (std::size_t i = 0; i < fonts_.size(); ++i) fonts_[i] = open_font(table_.fonts[i].second);
    } catch (const std::bad_alloc&) {
        // what is left is opened as it is taken
    }
}

void assets_ahead::wait() {
    if (worker_) SDL_WaitThread(worker_, nullptr);
    worker_ = nullptr;
    if (!read_done_) read_table();
}

asset_table assets_ahead::take_table() {
    wait();
    if (failed_) std::rethrow_exception(failed_);
    return table_;
}

opened_font assets_ahead::take_font(std::size_t n) {
    wait();
    if (fonts_.size() != table_.fonts.size()) fonts_.resize(table_.fonts.size());
    opened_font& f = fonts_.at(n);
    if (!f.face && f.error.empty()) f = open_font(table_.fonts[n].second);
    return std::move(f);
}

}  // namespace platform::sdl
