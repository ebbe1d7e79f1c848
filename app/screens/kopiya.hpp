#pragma once
// A copy of the journal that the user keeps, where the system has no file names to give the app (the
// browser): the journal as a download of its JSON, and a chosen file merged back in. Natively the
// --export-journal and --import-journal commands do the same.
#include "journal/transfer.hpp"
#include "platform/clock.hpp"

#include <string>

namespace tarot {

// What an import needs of the app: its spreads, and its way of drawing a title.
journal::import_rules journal_import_rules();

// The copy's file name for a copy made at `at`: tarot-journal-2027-01-05.json, by the local date.
std::string copy_file_name(const platform::wall_time& at);

// Offers the whole journal as a download, once the journal has read it.
void offer_journal_copy();
// Asks the user for a copy; once chosen it is read whole and merged, and the app says what came of it.
void take_journal_copy();
// Moves the two on, each frame: hands over the read journal, tells how a merge went, and shows the
// journal screen the entries merged in.
void poll_journal_copies();

}  // namespace tarot
