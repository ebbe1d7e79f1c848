/*
 * Keeps the one journal in a function-local static pointer that opening replaces and closing
 * empties, so a reference got from the_journal() must not be kept across either call.
 */
#include "journal/app_journal.hpp"

#include "platform/storage.hpp"

#include <memory>

namespace tarot {
namespace {
std::unique_ptr<journal::journal>& open_one() {
    static std::unique_ptr<journal::journal> j;
    return j;
}
}  // namespace

void open_journal() {
    close_journal();
    journal::options o;
    o.folder = platform::storage().folder;
    o.own_thread = !platform::storage().in_line;
    o.committed = [] { platform::persist(); };
    open_one() = std::make_unique<journal::journal>(std::move(o));
}

journal::journal& the_journal() {
    if (!open_one()) open_journal();
    return *open_one();
}

void close_journal() {
    open_one().reset();
    // Cleared with the journal, so no later note attaches to its id.
    saved_reading_id.clear();
}

}  // namespace tarot
