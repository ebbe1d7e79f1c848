// The journal's screens as a user meets them: the list from empty to a few readings, dragged and paged;
// an entry opened, its descriptions, Back climbing out; the note and the deletion; the statistics; and
// the menu's entry beside the three buttons that stay as they were.
#include "screens/dnevnik.hpp"
#include "app_fixture.hpp"
#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "journal/app_journal.hpp"
#include "screens/knopka.hpp"
#include "screens/kopiya.hpp"
#include "screens/main_menu.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/podtverzhdenie.hpp"
#include "screens/zametka.hpp"
#include "screens/zapis.hpp"

#include <algorithm>
#include <regex>

using namespace tarot;
using app_test::app_fixture;

namespace {

constexpr std::int64_t jan5_moscow_10am = 1799132400000LL;  // 2027-01-05T07:00Z

// Adds an open journal to the started app. The base constructor has already run the loader and
// reached the menu by then, and the destructor closes the journal before the base members go.
struct journal_screens : app_fixture {
    journal_screens() {
        open_journal();  // in memory: the fake backend's runs keep no data folder
        // The list's scroll and the chosen view are globals that survive leaving the screen, so
        // without this reset a test would start where the previous one stopped.
        dnevnik_sdvig = 0;
        dnevnik_vid = 0;
    }
    ~journal_screens() override { close_journal(); }
    // Where the opened entry's controls stand.
    static const reading_places& entry_places() { return reading_places_for(otkrytaya_zapis.spread_id); }

    // A finished past-present-future reading laid `minutes` after 10:00 in Moscow on 5 January 2027.
    std::string save(int minutes, std::vector<int> cards, std::string note = "", std::string spread = "p n b") {
        journal::entry e;
        // The multiplier is a 64-bit constant, which keeps the product in 64 bits. With minutes =
        // 30 the reading is stamped 10:30 by the offset below.
        e.utc_ms = jan5_moscow_10am + minutes * 60000LL;
        e.offset_min = 180;
        e.spread_id = spread;
        e.title = "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
        e.title_markup = menu_text[7];
        for (int c : cards) e.cards.push_back({c, false});
        e.note = std::move(note);
        auto s = the_journal().save(e);
        // The commit must be ready at once, without a frame being run, so tests can read the
        // journal straight after saving. EXPECT is used because an ASSERT cannot return from a
        // function with a result.
        EXPECT_TRUE(s.committed.ready() && !s.committed.failed());
        return s.id;
    }
    int readings() { return the_journal().card_counts(false).wait().entries; }

    // Goes through the menu rather than jumping to the journal, so the menu's own button is tested
    // on the way. The menu level is reset first because the button is absent on the spreads'
    // level.
    void to_journal() {
        menu = "start";
        r.goto_screen("r_main");
        frames(2);
        tap(place::menu_dnevnik.x, place::menu_dnevnik.y);
        // A failed ASSERT leaves just this helper, and the calling test carries on.
        ASSERT_EQ(r.screen_name(), "r_dnevnik");
    }
    // Valid only while the journal screen is open, as the found object is dereferenced unchecked.
    // Inside the fixture this name hides the deck's global list.
    _dnevnik_contr& list() { return *r.find<_dnevnik_contr>(); }
    // The y of row k's middle on the screen as it stands.
    double row_y(int k) { return 150 + 236 * k + 118 - list().sdvig; }
    // The recorded calls are cleared before the frame, so the text comes from that single frame
    // and a search for absent words is not misled by earlier ones.
    std::string drawn() {
        draw_frame();
        return gfx.drawn_text();
    }
};

TEST_F(journal_screens, the_list_goes_from_its_empty_state_to_readings_newest_first) {
    to_journal();
    EXPECT_TRUE(list().rows().empty());
    EXPECT_NE(drawn().find("Здесь будут ваши расклады"), std::string::npos) << "the empty state says what comes";

    // Saved in the order 10:00, 10:30, 10:15, so neither the order of saving nor its reverse would
    // pass for newest first.
    save(0, {1, 2, 3}, "Первая строка заметки\nвторая не видна");
    save(30, {4, 5, 6});
    // A note may contain the engine's own markup. It has to appear letter for letter, which is
    // checked below, and not be taken as a tag.
    save(15, {7, 8, 9}, "<<tag#0|http://example.com|>>ссылка");
    // The screen is left and entered again so that the list is built from the journal as it now
    // stands.
    back();
    to_journal();
    ASSERT_EQ(list().rows().size(), 3u);
    std::vector<std::int64_t> times;
    for (const auto& row : list().rows()) times.push_back(row.e.utc_ms);
    // Read from the end the times must ascend, which is the same as descending from the top.
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << "newest first";
    const std::string text = drawn();
    for (const char* shown : {"5\u00A0января 2027, 10:30", "5\u00A0января 2027, 10:00", "Первая строка заметки",
                              "<<tag#0|http://example.com|>>ссылка", "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    EXPECT_EQ(text.find("вторая не видна"), std::string::npos) << "only the note's first line";
    int faces = 0;
    for (const auto& c : gfx.calls)
        if (c.type == platform::draw_call::kind::sprite && c.id == spr_carts) ++faces;
    EXPECT_EQ(faces, 9) << "small faces of every card of the three readings";
}

TEST_F(journal_screens, a_tap_opens_the_reading_as_it_was_laid_and_back_climbs_out_one_level_at_a_time) {
    const std::string id = save(0, {13, 0, 21}, "заметка");
    to_journal();
    tap(300, row_y(0));
    ASSERT_EQ(r.screen_name(), "r_zapis");
    const auto slots = all<_zapis_posadka>();
    ASSERT_EQ(slots.size(), 3u);
    // The expected x of each slot and its card, left to right. The cards are deliberately not in
    // ascending order, so a screen that sorted them would fail.
    const std::pair<double, int> laid[] = {{140, 13}, {360, 0}, {580, 21}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(slots[k]->x, laid[k].first);
        EXPECT_EQ(slots[k]->y, 360);
        EXPECT_EQ(slots[k]->card, laid[k].second);
    }
    const std::string page = drawn();
    for (const char* line : {"прошлое", "настоящее", "будущее", "5\u00A0января 2027, 10:00"})
        EXPECT_NE(page.find(line), std::string::npos) << line;

    // The middle slot stands at (360, 360) and holds card 0, a number that could be mistaken for
    // no card at all.
    tap(360, 360);  // the Fool's card
    ASSERT_TRUE(r.exists<_opisanie_karti>());
    EXPECT_EQ(nmb_karti, 0);
    back();
    EXPECT_FALSE(r.exists<_opisanie_karti>()) << "first Back: the description";
    // Closing the description must also clear this flag, not just remove the object.
    EXPECT_EQ(fr_vibor, 0);
    EXPECT_EQ(r.screen_name(), "r_zapis");
    back();
    EXPECT_EQ(r.screen_name(), "r_dnevnik") << "second: the journal, with no interstitial";
    EXPECT_FALSE(platform::advertising().showing());
    back();
    EXPECT_EQ(r.screen_name(), "r_main") << "third: the menu";
    EXPECT_EQ(readings(), 1) << "looking at a reading saves nothing again";
}

TEST_F(journal_screens, deleting_asks_first_and_cancelling_keeps_the_reading) {
    save(0, {1, 2, 3});
    // Saved five minutes later than the first, so it is row 0, the one the test opens and finally
    // deletes.
    const std::string id = save(5, {4, 5, 6});
    to_journal();
    tap(300, row_y(0));
    ASSERT_EQ(otkrytaya_zapis.id, id);
    struct way {
        const char* what;
        std::function<void(journal_screens&)> leave;
    };
    // Both ways out of the question run through the same steps, and the second round starts from
    // the entry the first one left open. The lambdas capture nothing and get the fixture as an
    // argument.
    const way cancels[] = {
        {"ОСТАВИТЬ", [](journal_screens& t) { t.tap(500, 800); }},
        {"Back", [](journal_screens& t) { t.back(); }},
    };
    for (const way& w : cancels) {
        tap(entry_places().udalit.x, entry_places().udalit.y);
        ASSERT_TRUE(r.exists<_podtverzhdenie>()) << w.what;
        EXPECT_NE(drawn().find("Удалить этот расклад?"), std::string::npos);
        // The first slot's card lies here. Without the question on top this tap would open its
        // description.
        tap(140, 360);  // a card, beneath the question
        EXPECT_FALSE(r.exists<_opisanie_karti>()) << w.what << ": the question takes the tap";
        w.leave(*this);
        EXPECT_FALSE(r.exists<_podtverzhdenie>()) << w.what;
        EXPECT_EQ(r.screen_name(), "r_zapis") << w.what;
        EXPECT_EQ(readings(), 2) << w.what;
    }
    tap(entry_places().udalit.x, entry_places().udalit.y);
    tap(220, 800);  // УДАЛИТЬ
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_dnevnik");
    EXPECT_EQ(readings(), 1);
    ASSERT_EQ(list().rows().size(), 1u);
    // One row left is not enough: it has to be the other reading, so a deletion of the wrong entry
    // is noticed.
    EXPECT_NE(list().rows()[0].e.id, id);
}

TEST_F(journal_screens, a_note_typed_on_an_entry_is_kept_in_the_journal_and_heads_its_row) {
    const std::string id = save(0, {1, 2, 3});
    to_journal();
    tap(300, row_y(0));
    tap(entry_places().zametka.x, entry_places().zametka.y);
    ASSERT_TRUE(r.exists<_zametka>());
    EXPECT_TRUE(gfx.typing.shown);
    tap(360, 360);  // a card, beneath the note
    EXPECT_FALSE(r.exists<_opisanie_karti>());
    // Enter is sent as key 13 between the two pieces of text and must become a line break in the
    // stored note.
    play("text Маг и Колесница\nkey 13\ntext дорога");
    back();
    EXPECT_FALSE(r.exists<_zametka>());
    EXPECT_EQ(r.screen_name(), "r_zapis") << "Back closed the note only";
    // Read back from the journal by id, so the check does not depend on the copy held by the open
    // screen.
    const auto kept = the_journal().find(id).wait();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->note, "Маг и Колесница\nдорога");
    back();
    EXPECT_NE(drawn().find("Маг и Колесница"), std::string::npos);
}

TEST_F(journal_screens, statistics_list_every_card_most_often_first) {
    // Over the four readings card 14 falls 4 times, card 9 falls 3 times, and 0, 1, 2, 5 and 20
    // once each. Card 21 is among the fifteen that never fall, and having the highest number it
    // closes the list.
    save(0, {5, 9, 14});
    save(1, {9, 14, 2});
    save(2, {14, 9, 20});
    save(3, {14, 1, 0});
    to_journal();
    tap(530, 60);  // СТАТИСТИКА
    frames(1);
    EXPECT_EQ(dnevnik_vid, 1);
    draw_frame();
    // The card names as drawn, top to bottom.
    std::vector<std::pair<double, std::string>> names;
    // Cuts the second name in brackets, so "Шут (Дурак)" becomes "Шут". A name without brackets
    // gives npos, and substr then returns it whole.
    auto short_name = [](int k) {
        const std::string name = card_plain_name(k);
        return name.substr(0, name.find(" ("));
    };
    // Names are matched by equality, so a longer text that happens to contain one is not counted.
    for (const auto& t : gfx.texts())
        for (int k = 0; k < 22; ++k)
            if (t.text == short_name(k)) names.emplace_back(t.y, t.text);
    // Pairs sort by y first, which turns the order of drawing into the order on the screen. The
    // count of 22 then shows that no name is missing or drawn twice.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(names[0].second, "Умеренность") << "4 times";
    EXPECT_EQ(names[1].second, "Отшельник") << "3 times";
    EXPECT_EQ(names[21].second, "Мир") << "never, last of those";
    EXPECT_NE(gfx.drawn_text().find("по 4\u00A0раскладам"), std::string::npos);
    tap(300, 600);  // where a row of the list would be
    EXPECT_EQ(r.screen_name(), "r_dnevnik") << "the statistics open nothing";

    // An entry of another kind, saved while the statistics are open. It must be added to the
    // counts after the switch is tapped, while the number of readings stays 4.
    journal::entry day;
    day.kind = std::string(journal::kind_day_card);
    day.utc_ms = jan5_moscow_10am;
    day.title = "Карта дня";
    day.cards = {{0, false}};
    the_journal().save(day);
    tap(360, 200);  // the switch of the day's cards
    frames(1);
    EXPECT_NE(drawn().find("по 4\u00A0раскладам и 1\u00A0карте дня"), std::string::npos)
        << "the day's card is counted, and the count says so";
    tap(190, 60);  // РАСКЛАДЫ
    EXPECT_EQ(dnevnik_vid, 0);
}

// The form follows the last digit except for the teens: 1, 21 and 31 take the singular, 11 and 12
// the plural. A count of zero drops its half of the phrase, together with the joining word.
TEST(journal_texts, the_count_under_the_statistics_names_what_it_counted_in_the_right_case) {
    const struct {
        int readings, day_cards;
        const char* text;
    } cases[] = {
        {1, 0, "по 1\u00A0раскладу"},
        {11, 0, "по 11\u00A0раскладам"},
        {21, 0, "по 21\u00A0раскладу"},
        {4, 0, "по 4\u00A0раскладам"},
        {0, 1, "по 1\u00A0карте дня"},
        {0, 12, "по 12\u00A0картам дня"},
        {3, 31, "по 3\u00A0раскладам и 31\u00A0карте дня"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(journal_text::counted_entries(c.readings, c.day_cards), c.text)
            << c.readings << " " << c.day_cards;
}

// Three forms are needed: 1 takes one, 2 and 22 another, 5 and 14 the third, and the verb changes
// along with the noun. The part about known entries has its own verb, singular for 1 and plural
// for 3 or 12, and is left out at zero.
TEST(journal_texts, an_imported_copy_says_what_it_added_in_the_right_forms) {
    const struct {
        int added, known;
        const char* text;
    } cases[] = {
        {2, 0, "Копия загружена: добавлены 2\u00A0записи."},
        {1, 1, "Копия загружена: добавлена 1\u00A0запись, 1 уже была в дневнике."},
        {5, 12, "Копия загружена: добавлено 5\u00A0записей, 12 уже были в дневнике."},
        {14, 0, "Копия загружена: добавлено 14\u00A0записей."},
        {22, 0, "Копия загружена: добавлены 22\u00A0записи."},
        {0, 3, "Копия загружена: новых записей в ней нет, 3 уже были в дневнике."},
        {0, 0, "Копия загружена: в ней нет записей."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(journal_text::copy_imported(c.added, c.known), c.text) << c.added << " " << c.known;
}

TEST(journal_copy, is_named_by_the_local_date_it_was_made) {
    constexpr std::int64_t jan5_2130_utc = 1799191800000LL;  // 2027-01-05T21:30Z
    // One instant, two names: adding 180 minutes carries it past midnight into 6 January, while
    // taking off 300 leaves it on the 5th. A name made from the UTC date would fail the first
    // check.
    EXPECT_EQ(copy_file_name({jan5_2130_utc, 180}), "tarot-journal-2027-01-06.json") << "00:30 in Moscow";
    EXPECT_EQ(copy_file_name({jan5_2130_utc, -300}), "tarot-journal-2027-01-05.json") << "16:30 in New York";
}

TEST_F(journal_screens, without_a_page_to_take_files_the_statistics_offer_no_copy) {
    save(0, {1, 2, 3});
    to_journal();
    tap(530, 60);  // СТАТИСТИКА
    frames(1);
    EXPECT_EQ(drawn().find("КОПИЮ"), std::string::npos);
    // The places are tapped even though nothing is drawn there, to show that the controls are
    // absent and not just invisible.
    tap(place::export_.x, place::export_.y);
    tap(place::import_.x, place::import_.y);
    EXPECT_TRUE(gfx.offered_files.empty());
    EXPECT_TRUE(gfx.asked_file_type.empty());
}

// The statistics' two controls, with the hooks set as the page's program sets them.
struct journal_copies : journal_screens {
    journal_copies() {
        offer_export = offer_journal_copy;
        offer_import = take_journal_copy;
    }
    // The hooks are globals, so they are cleared here; otherwise later tests that expect no copy
    // controls would find them.
    ~journal_copies() override { offer_export = offer_import = nullptr; }
    void to_statistics() {
        to_journal();
        tap(530, 60);  // СТАТИСТИКА
        frames(1);
    }
    // Taps ЗАГРУЗИТЬ КОПИЮ and chooses a file of these bytes.
    void upload(const std::string& bytes) {
        // The tap leaves a callback in the backend, as a browser would wait for the user's choice,
        // and the file arrives when that callback is called with its bytes.
        tap(place::import_.x, place::import_.y);
        ASSERT_TRUE(gfx.file_chosen) << "no file was asked for";
        EXPECT_EQ(gfx.asked_file_type, ".json,application/json");
        // The callback is taken out before it runs, so it is used once, and a request made while
        // it runs would not be overwritten.
        std::exchange(gfx.file_chosen, nullptr)(bytes);
        frames(1);
    }
    // Ids in the order of the rows, so one comparison checks both which readings are listed and
    // how they are sorted.
    std::vector<std::string> listed_ids() {
        std::vector<std::string> ids;
        for (const auto& row : list().rows()) ids.push_back(row.e.id);
        return ids;
    }
};

TEST_F(journal_copies, a_downloaded_copy_uploaded_on_a_new_phone_brings_every_reading_once) {
    const std::string first = save(0, {1, 2, 3}, "Колесо <<tag#0|http://example.com|>>");
    const std::string second = save(5, {4, 5, 6});
    to_statistics();
    const std::string text = drawn();
    EXPECT_NE(text.find("СОХРАНИТЬ КОПИЮ"), std::string::npos);
    EXPECT_NE(text.find("ЗАГРУЗИТЬ КОПИЮ"), std::string::npos);
    tap(place::export_.x, place::export_.y);
    ASSERT_EQ(gfx.offered_files.size(), 1u);
    // Held by value, because the file is needed after the journal has been closed and opened
    // again.
    const auto copy = gfx.offered_files[0];
    EXPECT_TRUE(std::regex_match(copy.name, std::regex(R"(tarot-journal-\d{4}-\d\d-\d\d\.json)"))) << copy.name;
    EXPECT_EQ(copy.type, "application/json");
    EXPECT_EQ(copy.bytes, journal::to_json(the_journal().everything().wait())) << "what the command writes";

    // The screen is left before the journal under it is closed. Reopening gives an empty one in
    // memory, so the first two readings can come back only through the copied bytes.
    back();
    close_journal();
    open_journal();  // the new phone's, with a reading of its own
    const std::string own = save(10, {7, 8, 9});
    to_statistics();
    upload(copy.bytes);
    ASSERT_FALSE(gfx.messages.empty());
    EXPECT_EQ(gfx.messages.back(), "Копия загружена: добавлены 2\u00A0записи.");
    EXPECT_EQ(dnevnik_vid, 1) << "the statistics stay";
    // The imported readings were laid at 10:05 and 10:00 and the phone's own at 10:10, so they go
    // below it although they were added later.
    EXPECT_EQ(listed_ids(), (std::vector<std::string>{own, second, first})) << "the list shows them at once";
    EXPECT_NE(drawn().find("по 3\u00A0раскладам"), std::string::npos) << "and so do the counts";
    const auto note = the_journal().find(first).wait();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->note, "Колесо <<tag#0|http://example.com|>>");

    // The same bytes again: both ids are known by now, so nothing is added and the list stays at
    // three.
    upload(copy.bytes);
    EXPECT_EQ(gfx.messages.back(), "Копия загружена: новых записей в ней нет, 2 уже были в дневнике.");
    EXPECT_EQ(listed_ids().size(), 3u);
}

TEST_F(journal_copies, a_file_that_is_not_a_whole_journal_adds_nothing_and_names_its_first_problem) {
    save(0, {1, 2, 3});
    // Both entries start as copies of a valid one and get new ids, so neither can be skipped as
    // already known. The bad one differs in its third card, 22, one past the last card.
    journal::entry good = the_journal().everything().wait().at(0), bad = good;
    good.id = journal::new_id();
    bad.id = journal::new_id();
    bad.cards[2].card = 22;
    to_statistics();
    const struct {
        std::string bytes, problem;
    } cases[] = {
        {journal::to_json({good, bad}), "entries[1].cards[2].card (line "},
        {"\x89PNG\r\n", "line 1, column 1: "},
        {R"({"format": "notes", "version": 1, "entries": []})", "not a journal"},
    };
    for (const auto& c : cases) {
        upload(c.bytes);
        ASSERT_FALSE(gfx.messages.empty());
        const std::string& said = gfx.messages.back();
        EXPECT_TRUE(said.starts_with("Копия не загружена, ничего не добавлено: ")) << said;
        EXPECT_NE(said.find(c.problem), std::string::npos) << said;
        // Checked after each file, in the journal and on the screen, so a partial import shows up
        // in the case that caused it.
        EXPECT_EQ(readings(), 1);
        EXPECT_EQ(list().rows().size(), 1u);
    }
}

TEST_F(journal_screens, the_list_is_dragged_like_the_gallery_and_fetched_a_page_at_a_time) {
    // Makes two full pages of 20 and a last one of 5. The remainder keeps the card numbers within
    // 0 to 21.
    for (int k = 0; k < 45; ++k) save(k, {k % 22, (k + 1) % 22, (k + 2) % 22});
    to_journal();
    EXPECT_EQ(list().rows().size(), 20u) << "one page at first";
    drag(300, 700, 300);  // up 400
    EXPECT_EQ(list().sdvig, 400);
    EXPECT_EQ(r.screen_name(), "r_dnevnik") << "a drag opens nothing";
    // A pull of 550 down against a scroll of 400: the excess is dropped and the list rests at 0.
    drag(300, 700, 1250);  // down past the top
    EXPECT_EQ(list().sdvig, 0);
    // Thirty drags of 1100 px are far more than 45 rows of 236 px need, so the list surely reaches
    // its end and the surplus tests the stop there.
    for (int i = 0; i < 30; ++i) drag(300, 1200, 100);
    EXPECT_EQ(list().rows().size(), 45u) << "pages came as the list neared its end";
    EXPECT_EQ(list().sdvig, list().max_sdvig()) << "and it stops at the oldest";
    // A press that moves 10 pixels is still a tap; 11 is a drag.
    const double rest = list().sdvig;
    // Once the press counts as a drag, the whole 11 pixels move the list, not just the part beyond
    // the threshold.
    play("press 300 700\nmove 300 711\nrelease");
    EXPECT_EQ(r.screen_name(), "r_dnevnik");
    EXPECT_EQ(list().sdvig, rest - 11);
    play("press 300 700\nmove 300 710\nrelease");
    EXPECT_EQ(r.screen_name(), "r_zapis");
    back();
    // The same value also shows that the 10 pixels of the tap did not scroll the list.
    EXPECT_EQ(list().sdvig, rest - 11) << "Back finds the list where it was";
}

TEST_F(journal_screens, the_menu_keeps_its_three_buttons_and_its_entry_shows_on_the_top_level_only) {
    menu = "start";
    r.goto_screen("r_main");
    frames(2);
    std::vector<std::pair<int, double>> buttons;
    for (auto* b : all<_menu_button>()) buttons.emplace_back(b->nmb, b->y);
    EXPECT_EQ(buttons, (std::vector<std::pair<int, double>>{{0, 780}, {1, 910}, {2, 1040}}));
    ASSERT_EQ(r.count<_knopka>(), 3) << "КАРТА ДНЯ, ДНЕВНИК, НАСТРОЙКИ";
    for (const _knopka* entry : all<_knopka>()) {
        // The extents on both sides of the centre are added, so the touch area is at least 96 px
        // each way even where it is not symmetric.
        EXPECT_GE(entry->left + entry->right, 96);
        EXPECT_GE(entry->top + entry->bottom, 96);
    }
    tap(360, 1040);  // ГАЛЕРЕЯ КАРТ ТАРО, right above the entry, still opens the gallery alone
    EXPECT_EQ(r.screen_name(), "r_galereya");
    back();
    tap(360, 780);  // ГАДАТЬ
    // The spreads' level is the same screen with another value of menu, so the screen's name alone
    // cannot tell the two apart.
    EXPECT_EQ(menu, "rasklad");
    EXPECT_EQ(drawn().find("ДНЕВНИК"), std::string::npos) << "not on the spreads' level";
    // On this level the three places must be dead. A tap that still worked would change the screen
    // or the level.
    for (const knopka_place at : {place::menu_karta_dnya, place::menu_dnevnik, place::menu_nastroyki}) {
        tap(at.x, at.y);
        EXPECT_EQ(r.screen_name(), "r_main");
        EXPECT_EQ(menu, "rasklad");
    }
}

// In the 7-card spread the note's ГОТОВО and the confirmation's choices lie over the seventh card: their
// taps close what they belong to and open nothing beneath.
TEST_F(journal_screens, a_tap_on_a_choice_over_a_card_never_reaches_the_card) {
    save(0, {0, 1, 2, 3, 4, 5, 6}, "", "ciganskiy");
    to_journal();
    tap(300, row_y(0));
    ASSERT_EQ(r.count<_zapis_posadka>(), 7);
    tap(entry_places().zametka.x, entry_places().zametka.y);
    ASSERT_TRUE(r.exists<_zametka>());
    // The button is 65 px below the card's centre and so within the card; one tap must not serve
    // both.
    tap(360, 725);  // ГОТОВО, over card 7 at (360, 660)
    EXPECT_FALSE(r.exists<_zametka>());
    EXPECT_FALSE(r.exists<_opisanie_karti>());
    tap(entry_places().udalit.x, entry_places().udalit.y);
    tap(400, 770);  // ОСТАВИТЬ, over card 7's lower right corner
    EXPECT_FALSE(r.exists<_podtverzhdenie>());
    EXPECT_FALSE(r.exists<_opisanie_karti>());
    // Proves that the card does answer taps at this place, without which the checks above could
    // pass for the wrong reason.
    tap(360, 660);  // and with nothing over it, the card opens
    EXPECT_TRUE(r.exists<_opisanie_karti>());
}

TEST_F(journal_screens, a_reading_of_a_spread_this_build_does_not_know_opens_without_slots) {
    // The entry keeps its two cards, but with an unknown spread there are no positions to put them
    // in, so no slot is made. The page must still draw and let Back return to the list.
    save(0, {1, 2}, "", "a spread of a newer version");
    to_journal();
    tap(300, row_y(0));
    ASSERT_EQ(r.screen_name(), "r_zapis");
    EXPECT_EQ(r.count<_zapis_posadka>(), 0);
    draw_frame();
    back();
    EXPECT_EQ(r.screen_name(), "r_dnevnik");
}

}  // namespace
