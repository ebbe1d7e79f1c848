// What a screen reader is told of each screen: every tappable thing named in Russian where a tap at its
// centre acts on it, the texts shown, and nothing that gives a face-down card away.
#include "platform/semantics.hpp"
#include "content/content.hpp"
#include "engine/markup.hpp"
#include "reading_fixture.hpp"
#include "screens/galereya.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/pro_taro.hpp"

#include <algorithm>

using namespace tarot;
using platform::semantic_item;

namespace {

struct screen_reader : app_test::reading {
    platform::semantics view() const { return platform::describe_screen(r, 720, 1280); }
    std::vector<std::string> labels(semantic_item::kind role) const {
        std::vector<std::string> out;
        const auto v = view();
        for (const auto& i : v.items())
            if (i.role == role) out.push_back(i.label);
        return out;
    }
    std::vector<std::string> buttons() const { return labels(semantic_item::kind::button); }
    const semantic_item& button(const std::string& label) const {
        static semantic_item none;
        static platform::semantics kept;
        kept = view();
        for (const auto& i : kept.items())
            if (i.role == semantic_item::kind::button && i.label == label) return i;
        ADD_FAILURE() << "no button " << label;
        return none;
    }
    // Activation as the page's mirror does it: a tap at the centre of the button's rectangle.
    void activate(const std::string& label) {
        const semantic_item& b = button(label);
        tap(b.x + b.w / 2, b.y + b.h / 2);
    }
    // Every button lies over a live object whose tap shape takes its centre, and says something.
    void expect_buttons_over_their_objects() const {
        const auto v = view();
        for (const auto& i : v.items()) {
            if (i.role != semantic_item::kind::button) continue;
            EXPECT_FALSE(i.label.empty());
            bool hit = false;
            r.each_object(
                [&](const platform::object& o) { hit = hit || o.contains(i.x + i.w / 2, i.y + i.h / 2); });
            EXPECT_TRUE(hit) << i.label << " covers nothing that takes a tap";
        }
    }
};

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST_F(screen_reader, the_menu_levels_name_their_buttons_and_activating_one_does_what_its_tap_does) {
    struct stop {
        std::string activate, title;
        std::vector<std::string> buttons;
    };
    const std::vector<stop> stops = {
        {"", "Таро", {"ГАДАТЬ", "ПРОЧИТАТЬ ПРО КАРТЫ ТАРО", "ГАЛЕРЕЯ КАРТ ТАРО"}},
        {"ГАДАТЬ", "ГАДАТЬ", {"СИТУАЦИЯ", "ОТНОШЕНИЯ", "ЦЫГАНСКИЙ РАСКЛАД"}},
        {"СИТУАЦИЯ",
         "СИТУАЦИЯ",
         {"ОДНА КАРТА (СИТУАЦИЯ)", "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ", "ТРИ КАРТЫ (ЧТО ДЕЛАТЬ)", "АНАЛИЗ СИТУАЦИИ"}},
    };
    for (const stop& s : stops) {
        SCOPED_TRACE(s.activate);
        if (!s.activate.empty()) activate(s.activate);
        frames(1);
        EXPECT_EQ(view().screen_title(), s.title);
        const auto b = buttons();
        for (const auto& want : s.buttons) EXPECT_TRUE(has(b, want)) << want;
        // In reading order: the menu's column from the top.
        EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + static_cast<long>(s.buttons.size())), s.buttons);
        expect_buttons_over_their_objects();
    }
    activate("ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ");
    EXPECT_EQ(r.screen_name(), "r_rasklad");
    back();
    frames(1);
    EXPECT_EQ(view().screen_title(), "СИТУАЦИЯ");  // a level named by its own button, not the last one tapped
}

TEST_F(screen_reader, a_reading_never_names_a_face_down_card_and_says_each_card_as_it_is_laid) {
    open("p n b");
    EXPECT_EQ(view().screen_title(), "");  // opened without the menu: no title chosen
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Позиция 1: пусто", "Позиция 2: пусто", "Позиция 3: пусто"}));
    EXPECT_TRUE(has(labels(semantic_item::kind::text), ts_spoken(nijniy_text)));
    expect_buttons_over_their_objects();

    std::vector<std::string> said;
    for (int slot = 0; slot < 3; ++slot) {
        activate("Позиция " + std::to_string(slot + 1) + ": пусто");
        ASSERT_TRUE(picker_open());
        frames(1);
        EXPECT_EQ(view().screen_title(), ts_spoken(znach_nachalo));
        // The deck face down: no card's name anywhere but the ones already laid.
        const auto b = buttons();
        const auto face_down = std::count(b.begin(), b.end(), std::string(karta_rubashkoy));
        EXPECT_GT(face_down, 0);
        for (int card = 0; card < 22; ++card) {
            if ((*list2)[static_cast<std::size_t>(card)] == 1) continue;
            const auto v = view();
            for (const auto& i : v.items())
                EXPECT_EQ(i.label.find(card_plain_name(card)), std::string::npos) << i.label;
        }
        expect_buttons_over_their_objects();
        (void)r.take_announcements();
        activate(karta_rubashkoy);  // the first face-down card in reading order
        const int laid = slots()[static_cast<std::size_t>(slot)]->card;
        ASSERT_GE(laid, 0);
        const auto news = r.take_announcements();
        ASSERT_EQ(news.size(), 1u);
        EXPECT_EQ(news[0].rfind("Позиция " + std::to_string(slot + 1) + ": " + card_plain_name(laid), 0), 0u)
            << news[0];
        frames(9);
        EXPECT_EQ(buttons(), std::vector<std::string>{"Положить карту"});  // only the grown pick is left to act on
        activate("Положить карту");
        EXPECT_FALSE(picker_open());
        said.push_back(news[0]);
    }
    ASSERT_EQ(controller().vsekarti, 1);
    EXPECT_EQ(buttons().size() >= 3, true);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(buttons()[k], said[k]);  // the slots now name their cards
    const auto texts = labels(semantic_item::kind::text);
    EXPECT_TRUE(has(labels(semantic_item::kind::heading), ts_spoken(tolkovanie_rasklada)));
    EXPECT_TRUE(has(texts, "1) прошлое")) << (texts.empty() ? "" : texts[0]);

    // A laid card opens its description, which reads as headings and paragraphs.
    activate(said[1]);
    frames(3);
    ASSERT_TRUE(r.exists<_opisanie_karti>());
    const int shown = slots()[1]->card;
    EXPECT_EQ(view().screen_title().rfind(card_plain_name(shown), 0), 0u);
    const auto headings = labels(semantic_item::kind::heading);
    for (const char* h : {"Основное", "Работа", "Сознание", "Личные отношения"})
        EXPECT_TRUE(has(headings, h)) << h;
    EXPECT_GE(labels(semantic_item::kind::text).size(), 4u);
    EXPECT_EQ(buttons(), std::vector<std::string>{"Увеличить карту"});  // the slots beneath are hidden
    activate("Увеличить карту");
    EXPECT_EQ(r.find<_pokaz_karti>()->prr, 1);
    activate("Уменьшить карту");
    EXPECT_EQ(r.find<_pokaz_karti>()->prr, 0);
}

TEST_F(screen_reader, the_gallery_names_the_cards_on_the_canvas_and_the_about_page_reads_its_text) {
    r.goto_screen("r_galereya");
    frames(2);
    auto b = buttons();
    EXPECT_EQ(view().screen_title(), "ГАЛЕРЕЯ КАРТ ТАРО");
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], card_plain_name(0));  // row by row: the first row holds the first four cards
    EXPECT_EQ(b[1], card_plain_name(1));
    EXPECT_LT(b.size(), 22u);  // the last row lies below the canvas until the grid is dragged up
    expect_buttons_over_their_objects();
    drag(360, 1200, 300);
    frames(1);
    EXPECT_TRUE(has(buttons(), card_plain_name(21)));
    expect_buttons_over_their_objects();
    activate(card_plain_name(21));
    EXPECT_TRUE(r.exists<_opisanie_karti>());

    r.goto_screen("r_pro_taro");
    frames(2);
    EXPECT_EQ(view().screen_title(), "ПРОЧИТАТЬ ПРО КАРТЫ ТАРО");
    EXPECT_TRUE(has(labels(semantic_item::kind::heading), "Справка"));
    const auto texts = labels(semantic_item::kind::text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].rfind("Карты Таро", 0), 0u) << texts[0];
}

TEST(semantics_json, writes_rectangles_for_buttons_only_and_escapes_the_labels) {
    platform::fake_backend gfx;
    platform::runtime r{gfx};
    struct labelled : platform::object {
        void describe(platform::semantics& out) const override {
            out.title("Заголовок \"1\"");
            out.text("");  // nothing to say: left out
            out.button("Кнопка", 10, 20, 110, 70);
            out.button("Далеко", 10, 2000, 110, 2050);  // off the canvas
        }
    };
    r.add_screen("s", [&r] { r.create<labelled>(0, 0); });
    r.start("s");
    EXPECT_EQ(platform::semantics_json(platform::describe_screen(r, 720, 1280)),
              "{\"canvas\": [720, 1280], \"title\": \"Заголовок \\\"1\\\"\", \"items\": [\n"
              " {\"role\": \"heading\", \"label\": \"Заголовок \\\"1\\\"\"},\n"
              " {\"role\": \"button\", \"label\": \"Кнопка\", \"x\": 10, \"y\": 20, \"w\": 100, \"h\": 50}]}");
}

#include "journal/app_journal.hpp"
#include "screens/dnevnik.hpp"
#include "screens/knopka.hpp"

TEST_F(screen_reader, a_journal_entry_reads_as_its_row_shows_it_and_opens_as_laid) {
    open_journal();  // in memory
    dnevnik_sdvig = 0;
    dnevnik_vid = 0;
    journal::entry e;
    e.utc_ms = 1799132400000LL;  // 2027-01-05T07:00Z, 10:00 in Moscow
    e.offset_min = 180;
    e.spread_id = "p n b";
    e.title = "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
    e.title_markup = menu_text[7];
    e.cards = {{1, false}, {13, true}, {3, false}};
    e.note = "<<tag#0|http://example.com|>>ссылка";  // the user's characters, never a tag
    auto saved = the_journal().save(e);
    ASSERT_TRUE(saved.committed.ready() && !saved.committed.failed());
    r.goto_screen("r_main");
    frames(2);
    tap(place::menu_dnevnik.x, place::menu_dnevnik.y);
    frames(1);
    EXPECT_EQ(view().screen_title(), "ДНЕВНИК");
    const std::string row =
        "5 января 2027, 10:00, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ: Маг (Колдун), Смерть, Императрица. "
        "<<tag#0|http://example.com|>>ссылка";
    EXPECT_TRUE(has(buttons(), row)) << (buttons().empty() ? "no buttons" : buttons().back());
    EXPECT_TRUE(has(buttons(), "РАСКЛАДЫ, выбрано"));
    expect_buttons_over_their_objects();
    activate(row);
    ASSERT_EQ(r.screen_name(), "r_zapis");
    frames(1);
    const auto b = buttons();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 3),
              (std::vector<std::string>{"Позиция 1: Маг (Колдун)", "Позиция 2: Смерть, карта перевёрнута",
                                        "Позиция 3: Императрица"}));
    EXPECT_TRUE(has(labels(semantic_item::kind::text), "5 января 2027, 10:00"));
    EXPECT_TRUE(has(b, "ПОДЕЛИТЬСЯ"));
    close_journal();
}
