// User tags: a trigger found by the scan, its arguments read, its handler run, and its result spliced into
// the work buffer within the shared expansion budget.
#include "layouter.hpp"
#include "platform/routines.hpp"

#include <algorithm>

std::size_t usertag_expansions(std::size_t n) { return ts_usertag_budget.expansions + n; }
std::size_t usertag_inserted_bytes(std::size_t n) { return ts_usertag_budget.bytes + 16 * n; }

namespace engine::layout_detail {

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

}  // namespace engine::layout_detail
