// text_format: markup into line records.
//
//   set-up ...... keywords, user tag tables, the shared expansion budget
//   scan ........ tags, line breaks, words
//   words ....... user tags, hyphenation, wrapping, placing
//   user tags ... argument reading and the splice into the work buffer
//
// The scan works on the UTF-8 bytes of one work buffer and steps by characters where the rules count them.
// Everything before the scan position has been read for good, so a user tag's result is written over
// the end of what was read, just before the rest of the markup; the buffer is rebuilt, with room to spare,
// only when the result is longer than everything read so far. That keeps long markup with many user
// tags linear.
#include "engine/layout.hpp"

#include "engine/hyphenation.hpp"
#include "engine/markup.hpp"
#include "engine/metrics.hpp"
#include "engine/utf8.hpp"
#include "platform/draw.hpp"
#include "platform/routines.hpp"
#include "reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {
using engine::detail::end_word_at;
using engine::detail::look_up;
using engine::detail::next_argument;
using engine::detail::raw_argument;

constexpr std::string_view tag_start = "<<tag#";
constexpr std::string_view line_start = "<<line#";
constexpr int nesting_limit = 32;  // layouts run by user-tag handlers, one inside another
std::size_t live_layout_count = 0;

// --- set-up -------------------------------------------------------------------------------------------

// Shared by a layout and the layouts its handlers run, so that handlers that lay out their own trigger
// stop too.
struct expansion_budget {
    int depth = 0;
    std::size_t expansions = 0;
    std::size_t bytes = 0;
} budget;

struct budget_scope {
    explicit budget_scope(std::size_t markup_bytes) {
        if (budget.depth++ == 0) {
            budget.expansions = usertag_expansions(markup_bytes);
            budget.bytes = usertag_inserted_bytes(markup_bytes);
        }
    }
    ~budget_scope() { --budget.depth; }
    budget_scope(const budget_scope&) = delete;
    budget_scope& operator=(const budget_scope&) = delete;
};

struct user_tag {
    std::string trigger;
    double count;
    std::string end_word;
    std::size_t end_word_chars;
    int handler;
};

// Every pair in order, each over the result of the ones before. A pair whose replacement holds its own
// keyword cannot loop (the scan moves past each replacement), but pairs that feed each other can grow the
// text many times over; past a generous size the remaining pairs are left out. Returns false, and leaves
// text alone, when no keyword occurs.
bool apply_keywords(std::string_view markup, std::string& text) {
    bool changed = false;
    const std::size_t limit = std::max<std::size_t>(std::size_t{1} << 26, 64 * markup.size());
    for (std::size_t i = 0; i + 1 < ts_flist.size(); i += 2) {
        const std::string& keyword = ts_flist[i];
        const std::string& replacement = ts_flist[i + 1];
        if (keyword.empty()) continue;
        const std::string_view current = changed ? std::string_view(text) : markup;
        std::size_t at = current.find(keyword);
        if (at == std::string::npos) continue;
        std::string out;
        out.reserve(current.size() + (replacement.size() > keyword.size() ? replacement.size() * 4 : 0));
        std::size_t from = 0;
        while (at != std::string::npos) {
            out.append(current, from, at - from);
            out += replacement;
            from = at + keyword.size();
            at = current.find(keyword, from);
        }
        out.append(current, from);
        text.swap(out);
        changed = true;
        if (text.size() > limit) break;
    }
    return changed;
}

bool is_break_char(unsigned char c) {
    return c == ' ' || c == ',' || c == '(' || c == ')' || c == '[' || c == ']';
}

double safe_div(double a, double b) { return b == 0 ? 0 : a / b; }

void drop_trailing_space(token_array& tokens, std::size_t index) {
    if (index >= tokens.size()) return;
    if (auto* s = std::get_if<std::string>(&tokens[index]); s && !s->empty() && s->back() == ' ') s->pop_back();
}

// Where a word is split: the characters before the break and their bytes, and the width of those
// characters plus the hyphen.
struct split_point {
    std::size_t chars = 0, bytes = 0;
    double width = 0;
};

bool is_nbsp_at(std::string_view word, std::size_t byte) {
    return byte + 1 < word.size() && static_cast<unsigned char>(word[byte]) == 0xC2 &&
           static_cast<unsigned char>(word[byte + 1]) == 0xA0;
}

// --- scan ---------------------------------------------------------------------------------------------

class layouter {
public:
    layouter(std::string_view markup, int font, double max_width);
    formatted_text run();

private:
    bool starts(std::size_t at, std::string_view what) const {
        return at <= buf_.size() && buf_.size() - at >= what.size() &&
               std::memcmp(buf_.data() + at, what.data(), what.size()) == 0;
    }
    std::size_t skip_chars(std::size_t at, std::size_t k) const {
        while (k-- > 0 && at < buf_.size()) at = engine::utf8::next(buf_, at);
        return at;
    }
    // The argument at the scan position, looked up, and the step past it.
    std::string_view take_argument() {
        std::string_view a = look_up(raw_argument(buf_, p_), ts_varmap);
        p_ = next_argument(buf_, p_);
        return a;
    }
    double take_number() { return engine::read_number(take_argument()); }

    void set_font(int font);
    void read_tag();
    void read_image();
    void read_line_break();
    void read_word();
    void place_word(std::size_t from, std::size_t to, double width, std::size_t chars, bool repair);
    void hyphenate(std::string_view& word, double& width, std::size_t& chars, bool repair);
    std::optional<split_point> rule_split(std::string_view word, std::size_t chars) const;
    std::optional<split_point> dictionary_split(std::string_view word,
                                                const std::vector<std::size_t>& breaks) const;
    const user_tag* trigger_at(std::size_t at) const;
    void expand(const user_tag& tag, std::size_t at);
    void splice(std::size_t end, std::string_view text);

    // Words placed one after another outside justify mode lie one after another in the buffer too, so
    // they are appended to the last token as one run when something else comes.
    void append_run(std::size_t from, std::size_t to, bool repair) {
        if (!repair && run_to_ == from && run_to_ > run_from_) {
            run_to_ = to;
            return;
        }
        flush_run();
        if (repair) {
            engine::utf8::append_normalized(last_text(), buf_.substr(from, to - from));
            return;
        }
        run_from_ = from;
        run_to_ = to;
    }
    void flush_run() {
        if (run_to_ > run_from_) last_text().append(buf_.substr(run_from_, run_to_ - run_from_));
        run_from_ = run_to_ = 0;
    }
    std::string& last_text() {
        if (!std::holds_alternative<std::string>(tokens_.back())) tokens_.emplace_back(std::string());
        return std::get<std::string>(tokens_.back());
    }
    // A lone space goes while the token array holds only slot 0, but only at the line's start or after
    // another space: outside justify mode slot 0 holds the whole line up to its first tag, and dropping
    // every lone space there would also eat the space after each ",", "(", ")", "[" and "]".
    bool drops_space() const {
        if (tokens_.size() != 1) return false;
        if (run_to_ > run_from_) return buf_[run_to_ - 1] == ' ';
        const auto* slot0 = std::get_if<std::string>(&tokens_[0]);
        return slot0 && (slot0->empty() || slot0->back() == ' ');
    }
    void smoothspace() {
        flush_run();
        if (justify_on_) drop_trailing_space(tokens_, tokens_.size() - 1);
    }
    void queue_line(double justify, double width, double height, double elements) {
        flush_run();
        lines_.push_back({top_, height, width, valign_, halign_, std::move(tokens_), elements, justify});
    }
    void start_line(double closed_height) {
        top_ += closed_height;
        lh_ = lw_ = elements_ = 0;
        tokens_.assign(1, std::string());
    }

    // settings, read once
    bool has_max_;
    double max_;
    bool justify_tokens_;  // ts_j equal to 1: every word a token of its own
    bool justify_on_;      // ts_j set at all: trailing spaces go
    bool wordwrap_;
    bool dictionary_;  // hyphenation at dictionary breaks
    bool usertags_ = false;
    std::vector<user_tag> tags_;
    bool stop_[256] = {};     // bytes the word loop must look at
    bool trigger_[256] = {};  // first bytes of triggers

    // The markup being read: the caller's own text while nothing can change it, else own_.
    std::string own_;
    std::string_view buf_;
    std::size_t p_ = 0;
    std::size_t run_from_ = 0, run_to_ = 0;  // placed text not yet appended to the last token
    int font_;
    engine::font_metrics* fm_ = nullptr;
    double text_h_ = 0;

    token_array tokens_;
    double top_ = 0, lh_ = 0, lw_ = 0, block_w_ = 0, halign_ = 0, valign_ = 1, elements_ = 0;
    std::vector<line_record> lines_;
};

layouter::layouter(std::string_view markup, int font, double max_width)
    : has_max_(max_width != -1 && !std::isnan(max_width)),  // any other width is a limit, even one below 0
      max_(max_width),
      justify_tokens_(ts_j == 1),
      justify_on_(ts_j != 0),
      wordwrap_(ts_ww != 0),
      dictionary_(ts_hyph_dictionary != 0),
      font_(font) {
    for (unsigned c = 0; c < 256; ++c) stop_[c] = is_break_char(static_cast<unsigned char>(c)) || c == '<';
    if (ts_usertag_use != 0) {
        for (const usertag_record& r : ts_usertags) {
            if (r.trigger.empty()) continue;
            tags_.push_back(
                {r.trigger, r.argument_count, r.end_word, engine::utf8::length(r.end_word), r.handler});
            const auto first = static_cast<unsigned char>(r.trigger[0]);
            stop_[first] = trigger_[first] = true;
        }
        usertags_ = !tags_.empty();
    }
    // Handlers run during layout and might change the caller's string, and their results are spliced in;
    // without them the text is read where it lies.
    bool own = apply_keywords(markup, own_);
    if (usertags_) {
        // Kept well-formed, as results are normalized before they go in: the arguments read from it then
        // need no check of their own, so each expansion decodes its bytes once.
        const std::string_view text = own ? std::string_view(own_) : markup;
        if (!engine::utf8::valid(text)) {
            own_ = engine::utf8::normalized(text);
            own = true;
        }
    }
    // The caller's text is copied only when the first user tag expands (see splice).
    buf_ = own ? std::string_view(own_) : markup;
    lines_.reserve(buf_.size() / 48 + 2);
    tokens_.assign(1, std::string());
}

void layouter::set_font(int font) {
    font_ = font;
    platform::draw_set_font(font);
    fm_ = &engine::metrics(font);
    if (!fm_->still_current()) fm_->reset(*fm_->backend(), font);
    text_h_ = fm_->line_height();
}

formatted_text layouter::run() {
    budget_scope scope(buf_.size());
    if (budget.depth > nesting_limit) usertags_ = false;
    set_font(font_);

    while (p_ < buf_.size()) {
        if (starts(p_, tag_start))
            read_tag();
        else if (starts(p_, line_start))
            read_line_break();
        else
            read_word();
    }

    queue_line(0, lw_, lh_, elements_);
    const double height = top_ + lh_;
    lines_.emplace_back();  // the terminator: all zero, no tokens

    // A handler may have set another font; the layout leaves the last one it set.
    platform::draw_set_font(font_);
    formatted_text ft;
    ft.width = has_max_ ? std::max(max_, 0.0) : block_w_;  // a block is never narrower than nothing
    ft.height = height;
    // Counted while any copy holds the lines, so that tests can see a layout that was never released.
    ++live_layout_count;
    ft.lines = std::shared_ptr<const std::vector<line_record>>(new std::vector<line_record>(std::move(lines_)),
                                                               [](const std::vector<line_record>* l) {
                                                                   --live_layout_count;
                                                                   delete l;
                                                               });
    return ft;
}

void layouter::read_tag() {
    flush_run();
    p_ += tag_start.size();
    const std::optional<double> read_id = engine::read_exact_number(take_argument());
    const double id = read_id ? *read_id : -1;
    const int known = engine::is_whole(id) && id >= 0 && id <= 13 ? static_cast<int>(id) : -1;
    tokens_.emplace_back(id);
    switch (known) {
        case 1:
        case 2:
            (known == 1 ? halign_ : valign_) = take_number();
            tokens_.pop_back();
            break;
        case 0:
            read_image();
            break;
        case 4: {
            const int font = engine::to_int(take_number());
            tokens_.emplace_back(static_cast<double>(font));
            set_font(font);
            break;
        }
        case 6: {
            const double px = take_number();
            tokens_.emplace_back(px);
            lw_ += px;
            break;
        }
        case 8: {
            std::string target(take_argument());
            if (!engine::utf8::valid(target)) target = engine::utf8::normalized(target);
            tokens_.emplace_back(std::move(target));
            tokens_.emplace_back(take_number());
            tokens_.emplace_back(take_number());
            break;
        }
        case 9: {
            const double enabled = take_number(), dx = take_number(), dy = take_number();
            const double colour = take_number(), alpha = take_number();
            for (double f : {enabled, colour, alpha, dx, dy}) tokens_.emplace_back(f);
            break;
        }
        case 3:
        case 10:
        case 13:
            tokens_.emplace_back(take_number());
            break;
        case 7:
        case 11:
        case 12:
            tokens_.emplace_back(take_number());
            tokens_.emplace_back(take_number());
            break;
        case 5:
            for (int i = 0; i < 3; ++i) tokens_.emplace_back(take_number());
            break;
        default:
            // Not a tag we know: only its id is taken, and what follows is read as text.
            p_ = skip_chars(p_, 1);
            tokens_.emplace_back(std::string());
            return;
    }
    p_ = skip_chars(p_, 2);  // the closer, whatever it holds
    tokens_.emplace_back(std::string());
}

void layouter::read_image() {
    const double image = take_number(), type = take_number();
    double w = take_number(), h = take_number();
    const double x = take_number(), y = take_number();
    double xscale = 1, yscale = 1;
    ++elements_;
    const int sprite = engine::to_int(image);
    const double sw = platform::sprite_width(sprite), sh = platform::sprite_height(sprite);

    if (h == img_original) h = sh;
    if (w == img_original) w = sw;
    if (h == img_standart) h = text_h_;
    if (w == img_standart) {
        xscale = yscale = safe_div(h, sh);
        w = sw * xscale;
    }
    if (has_max_) w = std::min(w, std::max(max_, 0.0));
    if (type == img_scale) {
        xscale = yscale = std::min(safe_div(w, sw), safe_div(h, sh));
        w = sw * xscale;
        h = sh * yscale;
    } else if (type == img_fullscale) {
        xscale = safe_div(w, sw);
        yscale = safe_div(h, sh);
    } else if (type == img_partscale) {
        xscale = yscale = std::max(safe_div(w, sw), safe_div(h, sh));
    }

    if (has_max_ && lw_ + w >= max_) {
        tokens_.pop_back();
        smoothspace();
        queue_line(1, lw_, lh_, elements_ - 1);
        start_line(lh_);
        tokens_.assign(1, 0.0);  // the image's own id opens the new line
        elements_ = 1;
    }
    lh_ = std::max(lh_, h);
    lw_ += w;
    block_w_ = std::max(block_w_, lw_);

    const double mode = type == img_scale || type == img_fullscale ? 0 : type == img_partscale ? 1 : 2;
    for (double f : {image, mode, w, h, x, y, xscale, yscale}) tokens_.emplace_back(f);
}

void layouter::read_line_break() {
    p_ += line_start.size();
    smoothspace();
    queue_line(0, lw_, lh_, elements_);
    const std::string_view gap = take_argument();
    if (gap != "back") top_ += lh_ + engine::read_number(gap);
    lh_ = lw_ = elements_ = 0;
    tokens_.assign(1, std::string());
    p_ = skip_chars(p_, 2);
}

// --- words --------------------------------------------------------------------------------------------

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

// --- user tags ----------------------------------------------------------------------------------------

const user_tag* layouter::trigger_at(std::size_t at) const {
    for (const user_tag& t : tags_)
        if (starts(at, t.trigger)) return &t;
    return nullptr;
}

void layouter::expand(const user_tag& tag, std::size_t at) {
    flush_run();  // the splice may write where the run lies
    --budget.expansions;
    std::size_t q = at + tag.trigger.size();
    std::vector<platform::value> args;
    // The buffer is well-formed (see the constructor); only a constant's text may not be.
    auto argument_text = [&](std::string_view raw) {
        const std::string_view a = look_up(raw, ts_varmap);
        return a.data() == raw.data() || engine::utf8::valid(a) ? std::string(a) : engine::utf8::normalized(a);
    };
    if (tag.count >= 0) {
        // A count far beyond any real tag would only pile up empty arguments.
        const double count = std::min(tag.count, 65536.0);
        for (double i = 0; i < count; ++i) {
            args.emplace_back(argument_text(raw_argument(buf_, q)));
            q = next_argument(buf_, q);
        }
    } else {
        while (q < buf_.size()) {
            if (end_word_at(buf_, q, tag.end_word)) break;
            args.emplace_back(argument_text(raw_argument(buf_, q)));
            q = next_argument(buf_, q);
        }
    }
    q = skip_chars(q, tag.end_word_chars);

    const platform::value result = platform::routine_run(tag.handler, args);
    // Checked once here, so that the buffer stays well-formed; copied only when it is not.
    std::string repaired;
    std::string_view text;
    if (const auto* s = std::get_if<std::string>(&result))
        text = engine::utf8::valid(*s) ? std::string_view(*s)
                                       : std::string_view(repaired = engine::utf8::normalized(*s));
    std::size_t cost = text.size() + args.size();
    for (const auto& a : args) cost += std::get<std::string>(a).size();
    if (cost > budget.bytes) {
        // Out of budget: from here on user tags are text like any other.
        budget.expansions = 0;
        p_ = at;
        return;
    }
    budget.bytes -= cost;
    splice(q, text);
}

// Puts text in place of the user tag that ends at `end`, and the scan at its first byte. Everything before
// `end` has been read, so the text can go there.
void layouter::splice(std::size_t end, std::string_view text) {
    if (buf_.data() != own_.data()) {  // still the caller's text: results are written over our copy
        own_.assign(buf_);
        buf_ = own_;
    }
    end = std::min(end, buf_.size());
    if (text.size() <= end) {
        p_ = end - text.size();
        if (!text.empty()) std::memcpy(own_.data() + p_, text.data(), text.size());
        return;
    }
    const std::size_t rest = buf_.size() - end;
    const std::size_t room = std::max(text.size(), rest) + 64;  // for the results still to come
    std::string grown(room + text.size() + rest, '\0');
    std::memcpy(grown.data() + room, text.data(), text.size());
    std::memcpy(grown.data() + room + text.size(), buf_.data() + end, rest);
    own_.swap(grown);
    buf_ = own_;
    p_ = room;
}

}  // namespace

formatted_text text_format(std::string_view markup, int font, double max_width) {
    return layouter(markup, font, max_width).run();
}

void ts_smoothspace(token_array& tokens, std::size_t index) {
    if (ts_j != 0) drop_trailing_space(tokens, index);
}

std::size_t engine::live_layouts() { return live_layout_count; }
