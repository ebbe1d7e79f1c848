#include "engine/metrics.hpp"

#include "platform/draw.hpp"

#include <limits>
#include <vector>

namespace engine {
namespace {
constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
unsigned current_generation = 0;
}  // namespace

font_metrics::font_metrics(platform::backend& gfx, int font) { reset(gfx, font); }

void font_metrics::reset(platform::backend& gfx, int font) {
    gfx_ = &gfx;
    font_ = font;
    line_height_ = gfx.line_height(font_);
    for (double& a : ascii_) a = unknown;
    if (!small_) small_ = std::make_unique<double[]>(small_limit);
    for (char32_t i = 0; i < small_limit; ++i) small_[i] = unknown;
    other_.clear();
    generation = current_generation;
}

bool font_metrics::still_current() const { return gfx_->line_height(font_) == line_height_; }

double font_metrics::fill(char32_t cp) {
    if (cp < 128) {
        const char c = static_cast<char>(cp);
        return ascii_[cp] = gfx_->text_width(font_, std::string_view(&c, 1));
    }
    // U+00A0 is a space that ties two words: as wide as the font's space, whatever its own glyph says.
    if (cp == 0xA0) return small_[cp] = ascii(' ');
    if (cp < small_limit) {
        std::string s;
        utf8::append(s, cp);
        return small_[cp] = gfx_->text_width(font_, s);
    }
    auto it = other_.find(cp);
    if (it != other_.end()) return it->second;
    std::string s;
    utf8::append(s, cp);
    const double w = gfx_->text_width(font_, s);
    // Text can hold any of a million code points; past a few thousand the rare ones are asked anew.
    if (other_.size() < 4096) other_.emplace(cp, w);
    return w;
}

double font_metrics::width(std::string_view s) {
    double w = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        if (b[i] < 0x80) {
            w += ascii(b[i]);
            ++i;
        } else {
            const utf8::decoded d = utf8::decode(b + i, s.size() - i);
            w += advance(d.cp);
            i += d.len;
        }
    }
    return w;
}

font_metrics& metrics(int font) {
    // Never freed, so that references stay good; a font that comes back is refreshed in place. Markup can
    // name any font number, so past a few dozen odd ones a single scratch entry serves them in turn.
    static std::vector<std::unique_ptr<font_metrics>> small_fonts(64);
    static std::unordered_map<int, std::unique_ptr<font_metrics>> other_fonts;
    static std::unique_ptr<font_metrics> scratch;
    platform::backend& gfx = platform::gfx();
    std::unique_ptr<font_metrics>* slot = nullptr;
    if (font >= 0 && font < static_cast<int>(small_fonts.size())) {
        slot = &small_fonts[static_cast<std::size_t>(font)];
    } else if (auto it = other_fonts.find(font); it != other_fonts.end()) {
        slot = &it->second;
    } else if (other_fonts.size() < 64) {
        slot = &other_fonts[font];
    } else {
        slot = &scratch;
    }
    if (!*slot)
        *slot = std::make_unique<font_metrics>(gfx, font);
    else if ((*slot)->backend() != &gfx || (*slot)->generation != current_generation || (*slot)->font() != font)
        (*slot)->reset(gfx, font);
    return **slot;
}

void forget_metrics() { ++current_generation; }

}  // namespace engine
