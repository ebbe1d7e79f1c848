// text_format: markup into line records. The scan and its tags and line breaks; words and user tags
// are in layout_words.cpp and layout_usertags.cpp, the scanner itself in layouter.hpp.
#include "engine/hyphenation.hpp"
#include "layouter.hpp"
#include "platform/draw.hpp"
#include "platform/routines.hpp"

#include <algorithm>
#include <cmath>

namespace engine::layout_detail {
namespace {

std::size_t live_layout_count = 0;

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

double safe_div(double a, double b) { return b == 0 ? 0 : a / b; }

}  // namespace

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

}  // namespace engine::layout_detail

using namespace engine::layout_detail;

formatted_text text_format(std::string_view markup, int font, double max_width) {
    return layouter(markup, font, max_width).run();
}

void ts_smoothspace(token_array& tokens, std::size_t index) {
    if (ts_j != 0) drop_trailing_space(tokens, index);
}

std::size_t engine::live_layouts() { return live_layout_count; }
