// The content tables as markup. The gold is read from color_gold, so start-up sets it first.
#include "content/content.hpp"

#include "content/card_bodies.hpp"
#include "content/typograph.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"

#include <algorithm>

namespace tarot {
namespace {

constexpr int f_norm = 0, f_big = 1, f_label = 4, f_heading = 5;

const char* const menu_labels_ru[13] = {
    "ГАДАТЬ",
    "ПРОЧИТАТЬ ПРО КАРТЫ ТАРО",
    "ГАЛЕРЕЯ КАРТ ТАРО",
    "СИТУАЦИЯ",
    "ОТНОШЕНИЯ",
    "ЦЫГАНСКИЙ РАСКЛАД",
    "ОДНА КАРТА (СИТУАЦИЯ)",
    "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ",
    "ТРИ КАРТЫ (ЧТО ДЕЛАТЬ)",
    "АНАЛИЗ СИТУАЦИИ",
    "ОДНА КАРТА (ОТНОШЕНИЯ)",
    "ТРИ КАРТЫ (ОТНОШЕНИЯ)",
    "ПИРАМИДА ВЛЮБЛЕННЫХ",
};

// Meanings 8 and 20 read the same and stay separate entries: spreads refer to them by number.
const char* const meanings_ru[27] = {
    "характеристика ситуации",
    "прошлое",
    "настоящее",
    "будущее",
    "что сейчас",
    "что делать",
    "прогноз",
    "как разрешить ситуацию",
    "текущая ситуация",
    "итог и урок",
    "что мешает ситуации",
    "развитие ситуации",
    "отношение человека",
    "как вас видят",
    "чего хотят от вас",
    "как видят отношения",
    "будущее отношений",
    "вы в отношениях",
    "партнер в отношениях",
    "ваши отношения",
    "текущая ситуация",
    "что человек рассказывает",
    "что человек скрывает",
    "цель человека",
    "чего добьется",
    "ближайшее будущее",
    "значение ситуации",
};

// A heading on a line of its own, then the body. The left alignment after the heading governs the
// heading's line too, since a line takes the alignment in force when it closes.
std::string section(const char* heading, const char* body) {
    return ts_font(f_big) + ts_halign(1) + heading + ts_font(f_norm) + ts_halign(0) + ts_line(20) + body;
}

std::string gold_outlined() { return ts_outline(1, 0) + ts_colour(color_gold); }

// The full names, the titles of the descriptions; the faces carry the short form (assets/manifest.txt).
const char* const card_names_ru[22] = {
    "Шут (Дурак)", "Маг (Колдун)",   "Верховная Жрица",
    "Императрица", "Император",      "Верховный жрец",
    "Влюбленные",  "Колесница",      "Сила",
    "Отшельник",   "Колесо Фортуны", "Справедливость (Правосудие)",
    "Повешенный",  "Смерть",         "Умеренность (Воздержание)",
    "Дьявол",      "Башня",          "Звезда",
    "Луна",        "Солнце",         "Страшный Суд",
    "Мир",
};

}  // namespace

const char* card_plain_name(int k) { return k >= 0 && k < 22 ? card_names_ru[k] : ""; }

void scr_card_text_ru() {
    for (const auto& piece : scr_card_text_ru_pieces()) piece();
}

std::vector<std::function<void()>> scr_card_text_ru_pieces() {
    // Typesetting the texts of a card is most of start-up's content: two cards a piece keep each under a
    // few milliseconds on a phone, the first too, which also runs the typesetter's code for the first time.
    constexpr int cards_a_piece = 2;
    std::vector<std::function<void()>> pieces;
    pieces.emplace_back([] {
        card_name.clear();
        card.clear();
        perevernutaya_karta.clear();
        tekst_dnya.clear();
    });
    for (int first = 0; first < 22; first += cards_a_piece)
        pieces.emplace_back([first] {
            for (int k = first; k < std::min(first + cards_a_piece, 22); ++k) {
                card_name.push_back(ts_font(f_big) + ts_halign(1) + ts_colour(color_gold) + card_names_ru[k]);
                const content::card_body& b = content::card_body_of(k);
                card.push_back(typograph(
                    section("Основное", b.osnovnoe) + ts_line(20) + section("Работа", b.rabota) + ts_line(20) +
                    section("Сознание", b.soznanie) + ts_line(20) + section("Личные отношения", b.otnosheniya)));
                perevernutaya_karta.push_back(typograph(section("Перевёрнутая карта", b.perevernutaya)));
                tekst_dnya.push_back(typograph(b.na_den));
            }
        });
    pieces.emplace_back([] {
        pro_taro =
            typograph(ts_font(f_big) + ts_halign(1) + "Справка" + ts_font(f_norm) + ts_halign(0) + ts_line(30) +
                      content::about_body_intro + ts_line(30) + ts_font(f_big) + ts_halign(1) + "*** Важно! ***" +
                      ts_font(f_norm) + ts_halign(0) + ts_line(30) + content::about_body_warning);
    });
    return pieces;
}

void scr_menu_text_ru() {
    menu_text.clear();
    for (const char* label : menu_labels_ru) menu_text.push_back(gold_outlined() + label);
    viberi_kartu = gold_outlined() + ts_font(f_label) + ts_halign(1) + "ВЫБЕРИТЕ КАРТУ:" + ts_line(15);
    nijniy_text = typograph(gold_outlined() + "Нажмите на пустую позицию. Выберите карту из появившегося списка." +
                            ts_line(40) + "Выбирая карты, думайте о ситуации и человеке, на которого гадаете!");
}

std::string menu_label_plain(std::string_view markup) {
    for (std::size_t i = 0; i < menu_text.size() && i < std::size(menu_labels_ru); ++i)
        if (menu_text[i] == markup) return menu_labels_ru[i];
    return {};
}

std::string title_markup(std::string_view plain) { return gold_outlined() + ts_plain(plain); }

void scr_znachenie_kart() {
    znach.clear();
    for (const char* meaning : meanings_ru) znach.push_back(gold_outlined() + meaning);
    tolkovanie_rasklada = ts_font(f_heading) + gold_outlined() + "Толкование расклада:";
}

}  // namespace tarot
