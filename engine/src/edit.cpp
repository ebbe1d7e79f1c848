#include "engine/edit.hpp"

#include "engine/markup.hpp"
#include "engine/utf8.hpp"

#include <vector>

namespace {
bool starts_at(std::string_view s, std::size_t at, std::string_view what) {
    return at <= s.size() && s.size() - at >= what.size() && s.compare(at, what.size(), what) == 0;
}
bool ends_with(std::string_view s, std::string_view what) {
    return s.size() >= what.size() && s.compare(s.size() - what.size(), what.size(), what) == 0;
}
}  // namespace

std::string ts_delete_lastchar(std::string_view markup) {
    if (markup.empty()) return {};
    // Where each character starts, so that the rules can count characters.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < markup.size(); i = engine::utf8::next(markup, i)) starts.push_back(i);
    const std::size_t length = starts.size();

    // 1. A trailing tag or line break, its start searched from 7 characters before the end back to the
    //    start. A closer on the way means the final ">>" closes nothing that starts later. Closers are
    //    looked for right up to the final one: one in the last 7 characters (as in "<<tag#3|1|>>ab>>")
    //    shows that what follows it is text, which must not go with the tag.
    if (ends_with(markup, ">>") && length >= 8) {
        for (std::size_t k = length - 4 + 1; k-- > 0;) {
            const std::size_t at = starts[k];
            if (starts_at(markup, at, ">>")) break;
            if (k <= length - 8 && (starts_at(markup, at, "<<line#") || starts_at(markup, at, "<<tag#")))
                return std::string(markup.substr(0, at));
        }
    }

    // 2. A keyword, the first in list order that the markup ends with.
    for (std::size_t i = 0; i + 1 < ts_flist.size(); i += 2) {
        const std::string& keyword = ts_flist[i];
        if (!keyword.empty() && ends_with(markup, keyword))
            return std::string(markup.substr(0, markup.size() - keyword.size()));
    }

    // 3. A user tag: its end word at the end and its trigger before it, with no closer in between.
    for (const usertag_record& tag : ts_usertags) {
        if (tag.trigger.empty() || !ends_with(markup, tag.end_word)) continue;
        const std::size_t trigger_chars = engine::utf8::length(tag.trigger);
        const std::size_t end_chars = engine::utf8::length(tag.end_word);
        if (length < trigger_chars + end_chars) continue;
        for (std::size_t k = length - trigger_chars - end_chars + 1; k-- > 0;) {
            const std::size_t at = starts[k];
            if (starts_at(markup, at, tag.trigger)) return std::string(markup.substr(0, at));
            if (starts_at(markup, at, ">>")) break;
        }
    }

    // 4. One character.
    return std::string(markup.substr(0, starts.back()));
}
