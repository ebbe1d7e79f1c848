#pragma once
// Text measurement for the engine: the advance of every character, asked of the installed backend once
// per font and code point and kept. Widths add up per character because the backend lays text out
// without kerning. "#" is an ordinary character here; the markup has its own line breaks.
#include "engine/utf8.hpp"

#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace platform {
class backend;
}

namespace engine {

class font_metrics {
public:
    font_metrics(platform::backend& gfx, int font);

    double line_height() const { return line_height_; }

    double advance(char32_t cp) {
        if (cp < 128) {
            const double a = ascii_[cp];
            return std::isnan(a) ? fill(cp) : a;
        }
        if (cp < small_limit) {
            const double a = small_[cp];
            if (!std::isnan(a)) return a;
        }
        return fill(cp);
    }
    // What is kept for a character of the flat tables (below small_limit): NaN until it is first asked.
    double kept(char32_t cp) const { return cp < 128 ? ascii_[cp] : small_[cp]; }
    static constexpr char32_t small_limit = 0x800;  // Latin, Greek, Cyrillic: a flat table
    double ascii(unsigned char c) {
        const double a = ascii_[c];
        return std::isnan(a) ? fill(c) : a;
    }
    double width(std::string_view utf8);  // the sum of the advances

    // Starts afresh with what the backend says now (another backend, or the font defined anew).
    void reset(platform::backend& gfx, int font);
    int font() const { return font_; }
    // False when the backend now gives this font another line height (the font was redefined).
    bool still_current() const;
    platform::backend* backend() const { return gfx_; }
    unsigned generation = 0;

private:
    double fill(char32_t cp);

    platform::backend* gfx_;
    int font_;
    double line_height_;
    double ascii_[128];
    std::unique_ptr<double[]> small_;
    std::unordered_map<char32_t, double> other_;
};

// The metrics of a font for the installed backend. The reference stays good for the whole program; its
// contents start afresh when the backend changes or forget_metrics is called.
font_metrics& metrics(int font);
// Drops every kept advance, for when fonts are defined anew.
void forget_metrics();

}  // namespace engine
