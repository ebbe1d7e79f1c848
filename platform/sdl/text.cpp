// Fonts and text: one glyph atlas per font at its logical size holds the metrics; atlases at other scales
// draw, placed at s times the logical pen positions, so layout never depends on s.
#include "backend_state.hpp"
#include "assets_ahead.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform::sdl {

namespace {

// Fonts opened for composing sprites at some size: few are in use at once, so a handful are kept.
constexpr std::size_t kept_sized_fonts = 16;

void check_font(int id, const font_def& def) {
    if (id < 0 || id > 4095) throw std::invalid_argument("font id out of range: " + std::to_string(id));
    if (def.pixel_size <= 0)
        throw std::invalid_argument("font " + def.name + " needs a positive pixel size, not " +
                                    std::to_string(def.pixel_size));
}

}  // namespace

// At `size` points of `dpi` dots an inch, from the file's bytes kept in memory; a file that cannot be read
// is opened by name, so that SDL_ttf says why it cannot.
TTF_Font* sdl_backend::impl::font_from_file(const std::string& file, int size, unsigned dpi) {
    auto known = font_files.find(file);
    if (known == font_files.end()) {
        std::size_t n = 0;
        void* bytes = SDL_LoadFile(file.c_str(), &n);
        if (!bytes) return TTF_OpenFontIndexDPI(file.c_str(), size, 0, dpi, dpi);
        known = font_files.emplace(file, std::string(static_cast<const char*>(bytes), n)).first;
        SDL_free(bytes);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(known->second.data(), static_cast<int>(known->second.size()));
    return rw ? TTF_OpenFontIndexDPIRW(rw, 1, size, 0, dpi, dpi) : nullptr;
}

void sdl_backend::define_font(int id, const font_def& def) {
    check_font(id, def);
    define_font(id, def, open_font(def));
}

void sdl_backend::define_font(int id, const font_def& def, opened_font font) {
    auto& m = *impl_;
    check_font(id, def);
    if (!font.face) throw std::runtime_error("cannot open font " + def.file + ": " + font.error);
    const auto slot = static_cast<std::size_t>(id);
    if (m.fonts.size() <= slot) {
        m.fonts.resize(slot + 1);
        m.font_defs.resize(slot + 1);
    }
    m.fonts[slot] = std::make_unique<font_atlas>(m.renderer, font.face.get(), m.soft, font.measure.get(), 1.0 / 64);
    font.face.release();  // the atlas owns them now
    font.measure.release();
    m.font_defs[slot] = def;
    m.forget_composite();
    for (auto it = m.sized_fonts.begin(); it != m.sized_fonts.end();) {
        if (it->first.first == id) {
            TTF_CloseFont(it->second.font);
            it = m.sized_fonts.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m.scaled_fonts, [&](const auto& e) { return e.first.first == id; });
}

// An unknown font id falls back to the first font defined, so text still shows; -1 when there is none.
int sdl_backend::impl::font_slot(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < fonts.size() && fonts[static_cast<std::size_t>(id)]) return id;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i]) return static_cast<int>(i);
    return -1;
}

// The atlas of a font at s times its size, opened at that size to a 64th of a pixel (FreeType's own
// unit): at DPI 72 times the pixel size, one point is the whole size. Falls back to the logical atlas when
// that cannot be opened.
font_atlas* sdl_backend::impl::drawn_font(int id, double s, bool* opened) {
    font_atlas* logical = fonts[static_cast<std::size_t>(id)].get();
    const font_def& def = font_defs[static_cast<std::size_t>(id)];
    const long px64 = std::lround(def.pixel_size * s * 64);
    if (px64 == def.pixel_size * 64L || px64 < 64) return logical;
    auto& e = scaled_fonts[{id, px64}];
    e.used = frames_shown;
    if (e.atlas) return e.atlas.get();
    const auto dpi = static_cast<unsigned>(std::lround(72.0 * static_cast<double>(px64) / 64));
    TTF_Font* f = font_from_file(def.file, 1, dpi);
    if (!f) {
        scaled_fonts.erase({id, px64});
        return logical;
    }
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_NONE);
    if (def.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    e.atlas = std::make_unique<font_atlas>(renderer, f, soft);
    if (opened) *opened = true;
    return e.atlas.get();
}

// Kerning stays on in these: their lines are typeset once into a picture, and no layout measures them.
TTF_Font* sdl_backend::impl::sized_font(int id, double s) {
    if (id < 0 || static_cast<std::size_t>(id) >= font_defs.size()) return nullptr;
    const font_def& def = font_defs[static_cast<std::size_t>(id)];
    if (def.file.empty()) return nullptr;
    const int px = std::max(64, static_cast<int>(std::lround(def.pixel_size * s * 64)));
    if (const auto it = sized_fonts.find({id, px}); it != sized_fonts.end()) {
        it->second.used = frames_shown;
        return it->second.font;
    }
    // To a 64th of a pixel, as drawn_font, and unhinted: a line typeset at every level is the same line.
    const auto dpi = static_cast<unsigned>(std::lround(72.0 * px / 64));
    TTF_Font* f = font_from_file(def.file, 1, dpi);
    if (!f) throw std::runtime_error("cannot open font " + def.file + ": " + TTF_GetError());
    TTF_SetFontHinting(f, TTF_HINTING_NONE);
    if (def.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (sized_fonts.size() >= kept_sized_fonts) {
        const auto oldest =
            std::min_element(sized_fonts.begin(), sized_fonts.end(),
                             [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        TTF_CloseFont(oldest->second.font);
        sized_fonts.erase(oldest);
    }
    sized_fonts[{id, px}] = open_font{f, frames_shown};
    return f;
}

double sdl_backend::text_width(int font, std::string_view utf8) {
    const int id = impl_->font_slot(font);
    return id < 0 ? 0 : impl_->fonts[static_cast<std::size_t>(id)]->width(utf8);
}

double sdl_backend::line_height(int font) {
    const int id = impl_->font_slot(font);
    return id < 0 ? 0 : impl_->fonts[static_cast<std::size_t>(id)]->height();
}

// Opening the font at the output's scale is a call of its own, as is the first glyph rendered in it.
bool sdl_backend::prepare_text(int font, std::string_view utf8) {
    auto& m = *impl_;
    const int id = m.font_slot(font);
    if (id < 0 || !m.renderer) return true;
    bool opened = false;
    font_atlas* f = m.drawn_font(id, m.scale, &opened);
    return !opened && f->prepare(utf8);
}

void sdl_backend::draw_text(double x, double y, std::string_view utf8, const text_style& style) {
    auto& m = *impl_;
    if (utf8.empty() || m.keep([&](canvas_call& c) {
            c.type = canvas_call::kind::text;
            c.id = style.font;
            c.v[0] = x, c.v[1] = y;
            c.col = style.col, c.alpha = style.alpha;
            c.halign = style.halign, c.valign = style.valign;
            c.text_at = m.keep_text(utf8), c.text_len = utf8.size();
        }))
        return;
    const int id = m.font_slot(style.font);
    auto* own = m.own_top();
    if (id < 0 || (!own && !m.ready())) return;
    font_atlas* f = m.fonts[static_cast<std::size_t>(id)].get();
    if (style.halign == 1 || style.halign == 2) x -= f->width(utf8) * (style.halign == 1 ? 0.5 : 1.0);
    if (style.valign == 1 || style.valign == 2) y -= f->height() * (style.valign == 1 ? 0.5 : 1.0);
    if (!usable(x) || !usable(y)) return;
    const double s = m.view_scale();
    font_atlas* drawn = m.drawn_font(id, s);
    const SDL_Color c = sdl_colour(style.col, style.alpha);
    if (own) {
        drawn->blend_into(own->own_surface.get(), x * s, y * s, utf8, c, *f, s, glyph_rule::target);
    } else if (m.soft && m.stack.empty()) {
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        drawn->blend_into(m.soft_canvas.get(), x * s, y * s, utf8, c, *f, s);
    } else {
        drawn->draw(x * s, y * s, utf8, c, *f, s);
    }
}

}  // namespace platform::sdl
