#pragma once
// Today's card: drawn on the first open on a local calendar day, from a generator of its own (never the
// shuffle's: seeded decks deal as they always did), and kept in the journal as an entry of kind day_card,
// so that it stays the same all day and across restarts. A day that has its card already (a restart, the
// clock set back) shows that card again; a day without one gets one.
#include "platform/clock.hpp"

#include <cstdint>
#include <string>

namespace tarot {

struct day_card {
    std::string date;         // the local day it belongs to, "2027-01-05"; empty until known
    int card = -1;            // -1 until known
    std::int64_t utc_ms = 0;  // when it was drawn
    int offset_min = 0;
    bool looked_at = false;  // opened on its day: the menu stops inviting a tap
};

// Today's card as far as it is known. In a window the journal answers on its own thread, so it may take a
// frame or two after the menu asks; headless and in the browser it is known at once.
const day_card& karta_dnya();
// The top menu, whenever it is shown, with the clock's now: when the local date is not the known card's,
// finds that day's card in the journal, or draws and keeps one. Polled each frame while an answer is
// awaited (the time of the first call of a search is the one that counts).
void check_karta_dnya(const platform::wall_time& now);
// The day's screen was opened: remembered in the journal's settings for the day.
void karta_dnya_looked_at();
// Forgets what is known, as a new run starts (tests, and the loader).
void forget_karta_dnya();

// The local calendar day of a moment, "YYYY-MM-DD".
std::string local_date(std::int64_t utc_ms, int offset_min);

}  // namespace tarot
