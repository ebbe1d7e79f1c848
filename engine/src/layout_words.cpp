// Words: wrapping, placing, and splitting by the rule or by a dictionary.
#include "engine/hyphenation.hpp"
#include "layouter.hpp"

#include <algorithm>
#include <cmath>

namespace engine::layout_detail {
namespace {

bool is_nbsp_at(std::string_view word, std::size_t byte) {
    return byte + 1 < word.size() && static_cast<unsigned char>(word[byte]) == 0xC2 &&
           static_cast<unsigned char>(word[byte + 1]) == 0xA0;
}

}  // namespace

void layouter::read_word() {
    const std::size_t from = p_;
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    const std::size_t n = buf_.size();
    engine::font_metrics& fm = *fm_;
    std::size_t p = p_;
    double width = 0;
    std::size_t chars = 0;
    bool repair = false;  // ill-formed bytes seen: the token gets U+FFFD for them
    while (p < n) {
        // Most of the layout's time is spent here: plain characters already measured, one or two bytes
        // long, with nothing in the loop that calls out, so that the sums stay in registers.
        for (;;) {
            const unsigned char c = b[p];
            if (stop_[c]) break;
            double a;
            std::size_t len = 1;
            if (c < 0x80) {
                a = fm.kept(c);
            } else if (c >= 0xC2 && c < 0xE0 && p + 1 < n && (b[p + 1] & 0xC0) == 0x80) {
                a = fm.kept(((c & 0x1Fu) << 6) | (b[p + 1] & 0x3Fu));  // Cyrillic and the like
                len = 2;
            } else {
                break;
            }
            if (std::isnan(a)) break;
            width += a;
            p += len;
            ++chars;
            if (p >= n) break;
        }
        if (p >= n) break;

        // Everything else, one character at a time.
        const unsigned char c = b[p];
        if (stop_[c]) {
            if (usertags_ && trigger_[c] && budget.expansions > 0) {
                if (const user_tag* tag = trigger_at(p)) {
                    // The word ends at the trigger. It is placed before the handler runs rather than after:
                    // nothing the handler sees depends on it, and the splice may then reuse its bytes.
                    p_ = p;
                    place_word(from, p, width, chars, repair);
                    expand(*tag, p);
                    return;
                }
            }
            if (c == '<' && (starts(p, tag_start) || starts(p, line_start))) break;
            if (is_break_char(c)) {
                width += fm.ascii(c);
                ++p;
                ++chars;
                break;
            }
        }
        if (c < 0x80) {
            width += fm.ascii(c);
            ++p;
        } else {
            const engine::utf8::decoded d = engine::utf8::decode(b + p, n - p);
            repair |= !d.valid;
            width += fm.advance(d.cp);
            p += d.len;
        }
        ++chars;
    }
    p_ = p;
    place_word(from, p, width, chars, repair);
}

void layouter::place_word(std::size_t from, std::size_t to, double width, std::size_t chars, bool repair) {
    // An empty word (a user tag where a word would start) has nothing to wrap or place; counting it as an
    // element would leave a justified line short of the full width.
    if (to > from) {
        std::string_view word(buf_.data() + from, to - from);
        if (wordwrap_ && has_max_) hyphenate(word, width, chars, repair);
        if (has_max_ && lw_ + width >= max_) {
            smoothspace();
            queue_line(1, lw_, lh_, elements_);
            start_line(lh_);
        }
        if (!(word == " " && drops_space())) {
            if (justify_tokens_) {
                tokens_.emplace_back(repair ? engine::utf8::normalized(word) : std::string(word));
                ++elements_;
            } else {
                const auto from = static_cast<std::size_t>(word.data() - buf_.data());
                append_run(from, from + word.size(), repair);
            }
            lw_ += width;  // a dropped space takes no room, or aligned lines would sit off by it
        }
    }
    lh_ = std::max(lh_, text_h_);
    block_w_ = std::max(block_w_, lw_);
}

// The default rule: the first character that would overflow goes to the next line, keeping at least 2
// characters before the hyphen and 4 after. U+00A0 ties the characters on either side: a split never falls
// next to one, and steps back to the break before it instead.
std::optional<split_point> layouter::rule_split(std::string_view word, std::size_t chars) const {
    if (chars <= 4) return std::nullopt;
    const double hyphen = fm_->ascii('-');
    const auto* b = reinterpret_cast<const unsigned char*>(word.data());
    std::size_t split = 0, split_at = 0;
    double split_sum = 0;
    double sum = hyphen;  // the hyphen and the characters before z
    std::size_t at = 0;
    for (std::size_t z = 1; z <= chars - 3; ++z) {
        const engine::utf8::decoded d = engine::utf8::decode(b + at, word.size() - at);
        const double wz = fm_->advance(d.cp);
        split = z;
        split_at = at;
        split_sum = sum;
        if (lw_ + sum + wz >= max_) break;
        sum += wz;
        at += d.len;
    }
    if (split <= 2) return std::nullopt;
    if (word.find("\u00A0") != std::string_view::npos) {
        // Rare, so the characters are walked again rather than kept.
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < split_at; i = engine::utf8::next(word, i)) offsets.push_back(i);
        offsets.push_back(split_at);
        std::size_t k = offsets.size() - 1;  // characters before the split
        while (k >= 2 && (is_nbsp_at(word, offsets[k]) || is_nbsp_at(word, offsets[k - 1]))) --k;
        if (k < 2) return std::nullopt;
        if (k + 1 != offsets.size()) {
            split_at = offsets[k];
            split_sum = hyphen + fm_->width(word.substr(0, split_at));
            split = k + 1;
        }
    }
    return split_point{split - 1, split_at, split_sum};
}

// The longest piece that ends at a dictionary break and fits with its hyphen.
std::optional<split_point> layouter::dictionary_split(std::string_view word,
                                                      const std::vector<std::size_t>& breaks) const {
    const double hyphen = fm_->ascii('-');
    const auto* b = reinterpret_cast<const unsigned char*>(word.data());
    std::optional<split_point> best;
    double sum = hyphen;
    std::size_t at = 0, k = 0;
    for (std::size_t brk : breaks) {
        while (k < brk && at < word.size()) {
            const engine::utf8::decoded d = engine::utf8::decode(b + at, word.size() - at);
            sum += fm_->advance(d.cp);
            at += d.len;
            ++k;
        }
        if (k != brk || lw_ + sum >= max_) break;
        best = split_point{k, at, sum};
    }
    return best;
}

// While the word does not fit, splits off a piece with a hyphen onto the line. By the default rule, or at
// the dictionary's breaks when that mode is on and a dictionary serves the word: then a word that cannot
// break on this line moves to the next one and is tried there, and only a piece wider than a whole line
// falls back to the default rule.
void layouter::hyphenate(std::string_view& word, double& width, std::size_t& chars, bool repair) {
    std::optional<std::vector<std::size_t>> served;
    if (dictionary_) served = engine::dictionary_breaks(word);
    const bool by_dictionary = served.has_value();
    std::vector<std::size_t> breaks = by_dictionary ? std::move(*served) : std::vector<std::size_t>();
    while (lw_ + width >= max_) {
        std::optional<split_point> s = by_dictionary ? dictionary_split(word, breaks) : rule_split(word, chars);
        if (!s && by_dictionary) {
            if (lw_ > 0) {
                smoothspace();
                queue_line(1, lw_, lh_, elements_);
                start_line(lh_);
                continue;
            }
            s = rule_split(word, chars);
        }
        if (!s) return;

        if (justify_tokens_) {
            std::string piece = repair ? engine::utf8::normalized(word.substr(0, s->bytes))
                                       : std::string(word.substr(0, s->bytes));
            piece += '-';
            tokens_.emplace_back(std::move(piece));
            ++elements_;
        } else {
            const auto from = static_cast<std::size_t>(word.data() - buf_.data());
            append_run(from, from + s->bytes, repair);
            flush_run();
            last_text() += '-';
        }
        const double height = std::max(lh_, text_h_);
        queue_line(1, lw_ + s->width, height, elements_);
        start_line(height);

        word.remove_prefix(s->bytes);
        chars -= s->chars;
        // Short rests are measured again, so that widths stay exact; a very long word is not re-scanned
        // at every split.
        width = chars <= 64 ? fm_->width(word) : width - (s->width - fm_->ascii('-'));
        std::erase_if(breaks, [&](std::size_t b) { return b <= s->chars; });
        for (std::size_t& b : breaks) b -= s->chars;
    }
}

}  // namespace engine::layout_detail
