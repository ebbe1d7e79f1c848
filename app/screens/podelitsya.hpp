#pragma once
// A reading shared as a picture: drawn as its spread screen shows it, at 1080 x 1920 or at the device's
// pixels when they are more, with its date and the app's name small in a corner. The note is private:
// a reading with one asks first whether the picture shows it. The platform draws and encodes the picture
// off the frame and hands it to the user.
#include "platform/clock.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tarot {

struct laid {
    int card = 0;
    bool reversed = false;
};

struct shared_reading {
    std::string title_markup;  // as the screens draw it
    std::string title;         // plain text: it names the file
    std::string spread_id;
    std::vector<laid> cards;   // position by position
    platform::wall_time when;  // when it was laid
    std::string note;          // the user's own text, empty for none
};

// Shares the reading, or asks first (С ЗАМЕТКОЙ / БЕЗ ЗАМЕТКИ) when it has a note; Back then shares
// nothing. The outcome is told in the app: where the picture went, or why it could not be shared; a share
// the user cancelled says nothing.
void share_reading(const shared_reading& r);

// The picture itself, with the note in the free space its controls leave, or without.
void share_reading_picture(const shared_reading& r, bool with_note);

// Any picture of the canvas's size, drawn by draw, shared the same way under "Таро <what> <date>.png"
// (today's card uses it).
void share_canvas(const std::string& what, platform::wall_time when, const std::function<void()>& draw);

}  // namespace tarot
