#pragma once
// The layout's scanner, shared by its sources: the scan and its tags (layout.cpp), words, wrapping and
// hyphenation (layout_words.cpp), and user tags spliced into the work buffer (layout_usertags.cpp).
//
// The scan works on the UTF-8 bytes of one work buffer and steps by characters where the rules count them.
// Everything before the scan position has been read for good, so a user tag's result is written over
// the end of what was read, just before the rest of the markup; the buffer is rebuilt, with room to spare,
// only when the result is longer than everything read so far. That keeps long markup with many user
// tags linear.
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/metrics.hpp"
#include "engine/utf8.hpp"
#include "reader.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::layout_detail {
using engine::detail::end_word_at;
using engine::detail::look_up;
using engine::detail::next_argument;
using engine::detail::raw_argument;

inline constexpr std::string_view tag_start = "<<tag#";
inline constexpr std::string_view line_start = "<<line#";
inline constexpr int nesting_limit = 32;  // layouts run by user-tag handlers, one inside another

// Shared by a layout and the layouts its handlers run, so that handlers that lay out their own trigger
// stop too.
struct expansion_budget {
    int depth = 0;
    std::size_t expansions = 0;
    std::size_t bytes = 0;
};
inline expansion_budget budget;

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

inline bool is_break_char(unsigned char c) {
    return c == ' ' || c == ',' || c == '(' || c == ')' || c == '[' || c == ']';
}

inline void drop_trailing_space(token_array& tokens, std::size_t index) {
    if (index >= tokens.size()) return;
    if (auto* s = std::get_if<std::string>(&tokens[index]); s && !s->empty() && s->back() == ' ') s->pop_back();
}

// Where a word is split: the characters before the break and their bytes, and the width of those
// characters plus the hyphen.
struct split_point {
    std::size_t chars = 0, bytes = 0;
    double width = 0;
};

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

}  // namespace engine::layout_detail
