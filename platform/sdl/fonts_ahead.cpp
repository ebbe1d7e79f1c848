#include "fonts_ahead.hpp"

#include "platform/stop_signal.hpp"

#include <new>
#include <system_error>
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

fonts_ahead::fonts_ahead(std::vector<font_def> defs) : defs_(std::move(defs)), opened_(defs_.size()) {
    ttf_started_ = TTF_Init() == 0;
    if (!ttf_started_) return;  // each is opened as it is taken, and fails there with SDL_ttf's reason
#ifndef __EMSCRIPTEN__  // a thread there would wait for the page's turn: they are opened as they are taken
    try {
        const stop_signals_blocked main_thread_only;
        worker_ = std::thread([this] {
            try {
                for (std::size_t i = 0; i < defs_.size(); ++i) opened_[i] = open_font(defs_[i]);
            } catch (const std::bad_alloc&) {
                // what is left is opened as it is taken
            }
        });
    } catch (const std::system_error&) {
    }
#endif
}

fonts_ahead::~fonts_ahead() {
    if (worker_.joinable()) worker_.join();
    opened_.clear();
    if (ttf_started_) TTF_Quit();
}

opened_font fonts_ahead::take(std::size_t n) {
    if (worker_.joinable()) worker_.join();
    opened_font& f = opened_.at(n);
    if (!f.face && f.error.empty()) f = open_font(defs_.at(n));
    return std::move(f);
}

}  // namespace platform::sdl
