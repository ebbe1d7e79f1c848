// The note editor as a user types in it: Cyrillic and other scripts, Backspace, Enter, Back keeping the
// note, ГОТОВО, and a note that looks like markup drawn as the characters typed.
#include "screens/zametka.hpp"
#include "reading_fixture.hpp"
#include "screens/knopka.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/rasklad_knopki.hpp"

#include <optional>

using namespace tarot;
using app_test::reading;

namespace {

// On a finished past-present-future reading, where the note belongs.
struct editor : reading {
    editor() {
        open("p n b");
        fill_all();
    }
    // An open note hands its text back as it ends: here, while the members it writes still exist, not in
    // the runtime's destructor after them.
    ~editor() override { r.destroy_all<_zametka>(); }

    std::optional<std::string> kept;  // what the editor handed back when it closed
    int closings = 0;

    void open_note(const std::string& note) {
        open_zametka(note, [this](const std::string& text) {
            kept = text;
            ++closings;
        });
        frames(1);
    }
    void type(const std::string& text) { r.push_event({platform::input_event::kind::text, 0, 0, 0, text}); }
    void press_key(int key) {
        r.push_event({platform::input_event::kind::key_down, 0, 0, key, {}});
        r.push_event({platform::input_event::kind::key_up, 0, 0, key, {}});
    }
    std::string text() const { return r.find<_zametka>() ? r.find<_zametka>()->text : "(closed)"; }
};

TEST_F(editor, typing_erasing_and_new_lines_edit_the_note_character_by_character) {
    open_note("Старт");
    EXPECT_TRUE(gfx.typing.shown) << "the phone's text field is asked for";
    EXPECT_EQ(gfx.typing.text, "Старт") << "and holds the note as it stands";
    struct step {
        const char* what;
        std::function<void(editor&)> act;
        const char* note;
    };
    const step steps[] = {
        {"Cyrillic typed", [](editor& e) { e.type(", Смерть"); }, "Старт, Смерть"},
        {"Backspace takes back one letter, not a byte", [](editor& e) { e.press_key(platform::key_erase); },
         "Старт, Смерт"},
        {"Enter starts a line", [](editor& e) { e.press_key(platform::key_enter); }, "Старт, Смерт\n"},
        {"other scripts and emoji", [](editor& e) { e.type("日本 ✨"); }, "Старт, Смерт\n日本 ✨"},
        {"an emoji is one character", [](editor& e) { e.press_key(platform::key_erase); }, "Старт, Смерт\n日本 "},
        {"pasted control bytes are dropped, tabs become spaces", [](editor& e) { e.type("a\tb\x01\r\nc"); },
         "Старт, Смерт\n日本 a b\nc"},
    };
    for (const step& s : steps) {
        s.act(*this);
        frames(1);
        EXPECT_EQ(text(), s.note) << s.what;
    }
    EXPECT_FALSE(kept) << "nothing is handed back while it is open";
}

// A phone's text box hands over a whole change at once: a paste with a line break, or a word and a
// Backspace typed within one frame. Keys and text keep their order.
TEST_F(editor, text_and_keys_within_one_frame_keep_their_order) {
    open_note("");
    type("Колесо");
    press_key(platform::key_enter);
    type("фортуны!");
    press_key(platform::key_erase);
    type(".");
    frames(1);
    EXPECT_EQ(text(), "Колесо\nфортуны.");
}

TEST_F(editor, backspace_on_an_empty_note_and_a_note_at_its_limit_change_nothing) {
    open_note("");
    press_key(platform::key_erase);
    frames(1);
    EXPECT_EQ(text(), "");
    std::string full;
    for (std::size_t i = 0; i < note_limit; ++i) full += "ж";
    type(full + "лишнее");
    frames(1);
    EXPECT_EQ(text(), full) << "what goes past the limit is not taken";
}

TEST_F(editor, back_or_gotovo_closes_it_once_and_keeps_the_note) {
    for (const bool by_back : {true, false}) {
        SCOPED_TRACE(by_back ? "Back" : "ГОТОВО");
        kept.reset();
        closings = 0;
        open_note("");
        type("Луна");
        frames(1);
        if (by_back)
            back();
        else
            tap(360, 725);
        frames(2);
        EXPECT_FALSE(r.exists<_zametka>());
        EXPECT_EQ(kept, "Луна");
        EXPECT_EQ(closings, 1);
        EXPECT_FALSE(gfx.typing.shown) << "the phone's field goes with it";
        for (auto* k : all<_knopka>()) EXPECT_NE(k->icon, -1) << "its ГОТОВО, a label alone, goes too";
    }
}

TEST_F(editor, text_typed_before_it_opened_is_not_the_notes) {
    type("menu keys");
    frames(1);
    open_note("");
    frames(1);
    EXPECT_EQ(text(), "");
}

// A link tag typed into a note is drawn as its characters: no link, no routine, no image.
TEST_F(editor, a_note_holding_markup_is_drawn_as_typed) {
    const std::string typed = "<<tag#0|http://example.com|>>жми<<tag#0||>> <<line#0|>>[coin]";
    open_note(typed);
    draw_frame();
    std::string drawn;
    for (const auto& t : gfx.texts()) drawn += t.text;
    EXPECT_NE(drawn.find(typed), std::string::npos) << drawn;
    tap(200, 250);  // where the link's text lies
    frames(1);
    EXPECT_TRUE(gfx.opened_urls.empty());
}

}  // namespace

// The finished spread's ЗАМЕТКА: only once every card lies, its taps reach nothing beneath, and the
// screen's Back waits until the note is closed.
TEST_F(reading, the_spread_note_opens_over_a_finished_reading_and_back_closes_only_the_note) {
    open("p n b");
    const knopka_place note = reading_places_for("p n b").zametka;
    tap(note.x, note.y);
    EXPECT_FALSE(r.exists<_zametka>()) << "no note for a reading not yet laid";
    fill_all();
    tap(note.x, note.y);
    ASSERT_TRUE(r.exists<_zametka>());
    r.push_event({platform::input_event::kind::text, 0, 0, 0, "Башня рядом"});
    frames(1);
    tap(140, 360);  // a laid card, under the note's panel
    EXPECT_FALSE(r.exists<_opisanie_karti>()) << "the tap belongs to the note";
    back();
    frames(1);
    EXPECT_FALSE(r.exists<_zametka>());
    EXPECT_EQ(r.screen_name(), "r_rasklad") << "Back closed the note, not the reading";
    EXPECT_EQ(zametka_rasklada, "Башня рядом");
    tap(note.x, note.y);
    ASSERT_TRUE(r.exists<_zametka>());
    EXPECT_EQ(r.find<_zametka>()->text, "Башня рядом") << "it opens again on the note kept";
}
