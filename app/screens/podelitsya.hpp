#pragma once
// A reading shared as a picture: drawn as its spread screen shows it, at 1080 x 1920 or at the device's
// pixels when they are more, with its date and the app's name small in a corner; the note, which is
// private, is left out. The platform encodes it off the frame and hands it to the user.
#include "platform/clock.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tarot {

struct laid {
    int card = 0;
    bool reversed = false;
};

// title_markup as the screens draw it, title as plain text (it names the file), the spread's id, its
// cards position by position, and when it was laid. The outcome is told in the app: where the picture
// went, or why it could not be shared; a share the user cancelled says nothing.
void share_reading(const std::string& title_markup, const std::string& title, const std::string& spread_id,
                   const std::vector<laid>& cards, platform::wall_time when);

// Any picture of the canvas's size, drawn by draw, shared the same way under "Таро <what> <date>.png"
// (today's card uses it).
void share_canvas(const std::string& what, platform::wall_time when, const std::function<void()>& draw);

}  // namespace tarot
