// The copy's two ways travel through the journal's own thread like every other call: the read for a
// download and the merge of an upload come back as pending answers, polled each frame, so that no
// SQLite call is made anywhere else.
#include "screens/kopiya.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "content/spreads.hpp"
#include "globals.hpp"
#include "journal/app_journal.hpp"
#include "journal/day_card.hpp"
#include "platform/runtime.hpp"
#include "screens/dnevnik.hpp"

#include <optional>
#include <utility>

namespace tarot {
namespace {

constexpr const char* json_type = "application/json";
// A phone's file picker filters on what it is given: the extension as well as the type, since a
// downloaded file is not always typed as JSON.
constexpr const char* chooser_types = ".json,application/json";

std::optional<journal::pending<std::vector<journal::entry>>> reading_for_copy;
std::optional<journal::pending<journal::merge_result>> merging;

void show(const std::string& text) { platform::rt().gfx().show_message(text); }

}  // namespace

journal::import_rules journal_import_rules() {
    // The commands run without the app's start-up, which sets the gold that titles are drawn in.
    color_gold = platform::make_colour_rgb(gold_r, gold_g, gold_b);
    return {[](std::string_view id) {
                const spread* s = find_spread(id);
                return s ? static_cast<int>(s->positions.size()) : -1;
            },
            [](std::string_view title) { return title_markup(title); }};
}

std::string copy_file_name(const platform::wall_time& at) {
    return "tarot-journal-" + local_date(at.utc_ms, at.offset_min) + ".json";
}

void offer_journal_copy() {
    if (!reading_for_copy) reading_for_copy = the_journal().everything();
    poll_journal_copies();
}

void take_journal_copy() {
    if (merging) return;  // one merge at a time: the one under way has a moment to go
    platform::rt().gfx().ask_for_file(chooser_types, [](std::string bytes) {
        journal::import_read read = journal::from_json(bytes, journal_import_rules());
        if (!read.problem.empty()) {
            show(journal_text::copy_refused(read.problem));
            return;
        }
        merging = the_journal().merge(std::move(read.entries));
        poll_journal_copies();
    });
}

void poll_journal_copies() {
    if (reading_for_copy && reading_for_copy->ready()) {
        const auto read = *std::exchange(reading_for_copy, std::nullopt);
        if (read.failed())
            show(journal_text::copy_not_made(read.error()));
        else
            platform::rt().gfx().offer_file(copy_file_name(platform::now()), json_type,
                                            journal::to_json(read.value()));
    }
    if (merging && merging->ready()) {
        const auto merged = *std::exchange(merging, std::nullopt);
        if (merged.failed()) {
            show(journal_text::copy_refused(merged.error()));
            return;
        }
        show(journal_text::copy_imported(merged.value().added, merged.value().known));
        if (auto* list = platform::rt().find<_dnevnik_contr>(); list && merged.value().added > 0) list->reload();
    }
}

}  // namespace tarot
