#pragma once
// The app's one journal for the run, kept where the platform keeps data (platform/storage.hpp).
#include "journal/journal.hpp"

#include <string>

namespace tarot {

// Opens the journal in platform::storage()'s folder (in memory without one), in line or on a thread of
// its own as the platform says, with the platform's persist call after each commit. Closes the one open
// before, after its queued calls have run (tests open one per case).
void open_journal();
// The open journal; opens one first when none is.
journal::journal& the_journal();
// Runs what is queued and closes it; harmless when none is open.
void close_journal();

// The id of the reading that the spread screen saved last in this run; empty before one is. The note of
// the finished spread screen attaches to it.
inline std::string saved_reading_id;

}  // namespace tarot
