#pragma once
// The app's settings, kept in the journal's database: for now the one switch, reversed cards (off by
// default, so that a new user meets the cards upright). Until the journal answers, the defaults hold.
namespace tarot {

// Start-up: asks the journal for what it keeps.
void load_settings();
// Takes the journal's answer once it has come (in a window it comes on the journal's thread); the screens
// that read the settings call it each frame.
void poll_settings();
// The switch turned: perevernutye_karty (content/deck.hpp) changes at once and is kept in the journal.
void set_perevernutye_karty(bool on);

}  // namespace tarot
