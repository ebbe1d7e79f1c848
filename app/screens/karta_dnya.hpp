#pragma once
// Today's card, r_karta_dnya: the card large, its name, the date and its text for the day, and a way into
// its full description (the viewer, over this screen). Reached from the top menu's КАРТА ДНЯ.
#include "journal/journal.hpp"
#include "platform/clock.hpp"
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <optional>
#include <string>

namespace tarot {

// A day's card opened from the journal: the screen shows that day's and Back returns to the journal.
// Empty for today's, from the top menu.
inline std::optional<journal::entry> karta_dnya_iz_dnevnika;

struct _karta_dnya : platform::object {
    int card = -1;  // the day's card, -1 while the journal has not answered yet

    const char* type_name() const override { return "_karta_dnya"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_tap() override;
    void on_key_release(int key) override;
    void describe(platform::semantics& out) const override;
    // Hands the screen as it stands, the card and its text, to the user as a picture.
    void share() const;

private:
    void draw_page() const;
    platform::wall_time when_;  // the day's card was drawn then
    std::string date_;          // "25 декабря 2026"
    std::string text_;          // the text for the day, as markup
};

// The controls under the text: ПОДРОБНЕЕ into the description, ПОДЕЛИТЬСЯ.
void place_karta_dnya_controls();

}  // namespace tarot
