// ПОДЕЛИТЬСЯ on a finished spread: the picture of the reading, and its note only when the user asks for it.
#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "journal/app_journal.hpp"
#include "reading_fixture.hpp"
#include "screens/dnevnik.hpp"
#include "screens/knopka.hpp"
#include "screens/podtverzhdenie.hpp"
#include "screens/rasklad_knopki.hpp"
#include "screens/zametka.hpp"

namespace app_test {
namespace {

constexpr double yes_x = 220, no_x = 500, choice_y = 800;  // the confirmation's two choices

// Walks a reading from the menu's title to the share button, then reads the shared picture back
// from the draw calls the fake backend recorded. laid_with_note has to run before tap_share, which
// needs the finished spread on screen.
struct sharing : reading {
    void laid_with_note(const std::string& note) {
        // The table holds labels with markup, so the match is made on the plain text while the
        // marked-up label is what gets stored.
        for (const std::string& label : menu_text)  // the title, as the menu's button sets it
            if (menu_label_plain(label) == "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ") vibranniy_rasklad = label;
        open("p n b");
        fill_all();
        if (note.empty()) return;
        const knopka_place at = reading_places_for("p n b").zametka;
        tap(at.x, at.y);
        ASSERT_TRUE(r.exists<_zametka>());
        // The frame after the event lets the editor take the text before Back closes it. The note
        // must then arrive unchanged, even one made only of spaces and a line break.
        r.push_event({platform::input_event::kind::text, 0, 0, 0, note});
        frames(1);
        back();
        ASSERT_EQ(zametka_rasklada, note);
    }
    void tap_share() {
        const knopka_place at = reading_places_for("p n b").podelitsya;
        tap(at.x, at.y);
    }
    // The text calls drawn into the n-th shared picture.
    std::vector<platform::draw_call> picture_texts(std::size_t n) const {
        // Calls are matched by render target, which keeps text drawn elsewhere out of the result.
        // at() throws if fewer than n + 1 pictures were shared.
        std::vector<platform::draw_call> out;
        for (const auto& c : gfx.calls)
            if (c.type == platform::draw_call::kind::text && c.target == gfx.shared.at(n).target) out.push_back(c);
        return out;
    }
    std::string picture_text(std::size_t n) const {
        std::string out;
        // The added space keeps words from separate draw calls apart, so a phrase split between
        // two calls can still be found.
        for (const auto& c : picture_texts(n)) out += c.text + " ";
        return out;
    }
};

TEST_F(sharing, a_reading_without_a_note_is_shared_at_once_with_its_title_list_date_and_the_apps_name) {
    // The empty note never opens the editor; the blank one is typed and stored, yet must still
    // count as no note.
    for (const std::string note : {"", " \n "}) {
        SCOPED_TRACE("note \"" + note + "\"");
        gfx.shared.clear();
        laid_with_note(note);
        tap_share();
        EXPECT_FALSE(r.exists<_podtverzhdenie>()) << "nothing to ask about";
        ASSERT_EQ(gfx.shared.size(), 1u);
        // rfind with position 0 tests for a prefix. The name goes on after the title, and that
        // part is not compared here.
        EXPECT_EQ(gfx.shared[0].name.rfind("Таро ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ ", 0), 0u) << gfx.shared[0].name;
        // 720 x 1280 times 1.5 gives 1080 x 1920.
        EXPECT_GE(gfx.shared[0].scale, 1.5) << "at least 1080 x 1920";
        const std::string drawn = picture_text(0);
        for (const char* part : {"ПРОШЛОЕ", "Толкование", "прошлое", "будущее", "Таро"})
            EXPECT_NE(drawn.find(part), std::string::npos) << part << " in: " << drawn;
        ASSERT_FALSE(gfx.messages.empty());
        EXPECT_EQ(gfx.messages.back().rfind("Картинка сохранена: Таро ПРОШЛОЕ", 0), 0u) << gfx.messages.back();
    }
}

// The note is private: the share asks, and each choice shares the picture with or without it; Back
// shares nothing.
TEST_F(sharing, a_note_is_in_the_picture_only_when_the_user_asks_for_it) {
    // Each answer is a script line for play(), and pictures is how many shares must follow it.
    const struct {
        const char* how;
        std::string answer;
        std::size_t pictures;
        bool note_shown;
    } cases[] = {
        {"С ЗАМЕТКОЙ", "tap " + std::to_string(yes_x) + " " + std::to_string(choice_y), 1, true},
        {"БЕЗ ЗАМЕТКИ", "tap " + std::to_string(no_x) + " " + std::to_string(choice_y), 1, false},
        {"Back", "key 8", 0, false},
    };
    // The spread is laid once for all three cases, so every answer has to lead back to r_rasklad
    // with the reading and its note intact.
    laid_with_note("Башня рядом, не бойся");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        gfx.shared.clear();
        // Without this, labels and picture texts recorded in an earlier case could satisfy the
        // checks of the next one.
        gfx.clear_calls();
        tap_share();
        ASSERT_TRUE(r.exists<_podtverzhdenie>());
        EXPECT_TRUE(gfx.shared.empty()) << "nothing is shared before the answer";
        EXPECT_NE(gfx.drawn_text().find(journal_text::s_zametkoy), std::string::npos);
        EXPECT_NE(gfx.drawn_text().find(journal_text::bez_zametki), std::string::npos);
        play(c.answer);
        EXPECT_FALSE(r.exists<_podtverzhdenie>());
        EXPECT_EQ(r.screen_name(), "r_rasklad");
        ASSERT_EQ(gfx.shared.size(), c.pictures);
        // After Back there is no picture 0 to read, and picture_text(0) would throw.
        if (!c.pictures) continue;
        const std::string drawn = picture_text(0);
        EXPECT_NE(drawn.find("Толкование"), std::string::npos) << "the reading itself, either way";
        // One phrase from the note's start and one word from its end are looked for, so a note
        // that is only partly drawn fails in either direction.
        EXPECT_EQ(drawn.find("Башня рядом") != std::string::npos, c.note_shown) << drawn;
        EXPECT_EQ(drawn.find("бойся") != std::string::npos, c.note_shown) << drawn;
    }
}

// A note longer than the free space ends at a word, with an ellipsis, inside its box.
TEST_F(sharing, a_long_note_is_cut_at_a_word_inside_its_box) {
    // Six letters plus 300 times six characters make 1806, meant to overflow the note's box.
    std::string note = "начало";
    for (int i = 0; i < 300; ++i) note += " слово";
    laid_with_note(note);
    tap_share();
    tap(yes_x, choice_y);
    ASSERT_EQ(gfx.shared.size(), 1u);
    const place_box box = reading_places_for("p n b").note;
    // A call's y is taken as the top of its line, so the line height is added before comparing
    // with the bottom of the box.
    const double line = platform::fake_backend::font_line_height(f_norm_italic);
    std::string shown;
    for (const auto& c : picture_texts(0)) {
        // Only the note's own lines are held to the box; the title, list and date are drawn
        // outside it.
        if (c.text.find("слово") == std::string::npos && c.text.find("…") == std::string::npos) continue;
        EXPECT_GE(c.x, box.x1);
        EXPECT_GE(c.y, box.y1);
        EXPECT_LE(c.y + line, box.y2) << c.text;
        shown += c.text;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.substr(shown.size() - std::string("…").size()), "…") << shown;
    EXPECT_EQ(shown.rfind("начало", 0), 0u) << "it starts at the note's start";
    // Sizes are in bytes, so they are taken from the strings themselves. An ending such as "сло…"
    // would fail here.
    EXPECT_EQ(shown.substr(shown.size() - std::string("слово…").size()), "слово…") << "cut after a whole word";
}

// A reading opened from the journal shares with its own note, asked the same way.
using journal_sharing = app_fixture;
// Starts from a stored entry instead of laying cards, so the title, date and note must all come
// from the journal.
TEST_F(journal_sharing, an_entry_shares_with_its_note_when_asked) {
    open_journal();  // in memory: the fake backend's runs keep no data folder
    journal::entry e;
    e.utc_ms = 1799132400000LL;  // 2027-01-05T07:00Z
    // 180 minutes after 07:00 UTC is 10:00, the time expected in both the file name and the
    // picture.
    e.offset_min = 180;
    e.spread_id = "p n b";
    e.title = "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
    e.title_markup = menu_text[7];
    e.cards = {{1, false}, {2, true}, {3, false}};
    e.note = "Звезда в марте";
    const auto saved = the_journal().save(e);
    // The entry is put in place before r_zapis is entered, as that screen shows the opened entry.
    otkrytaya_zapis = *the_journal().find(saved.id).wait();
    r.goto_screen("r_zapis");
    frames(2);
    const knopka_place at = reading_places_for("p n b").podelitsya;
    tap(at.x, at.y);
    ASSERT_TRUE(r.exists<_podtverzhdenie>());
    tap(yes_x, choice_y);
    ASSERT_EQ(gfx.shared.size(), 1u);
    // The entry's time is fixed, so the whole name can be compared; the hour and minutes are
    // joined by a dot here, by a colon in the picture.
    EXPECT_EQ(gfx.shared[0].name, "Таро ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ 2027-01-05 10.00.png");
    std::string drawn;
    for (const auto& c : gfx.calls)
        if (c.type == platform::draw_call::kind::text && c.target == gfx.shared[0].target) drawn += c.text + " ";
    EXPECT_NE(drawn.find("Звезда в марте"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("5 января 2027, 10:00"), std::string::npos) << "laid then, not now: " << drawn;
    close_journal();
}

}  // namespace
}  // namespace app_test
