#pragma once
// Every visible text of the app, built once at start-up as markup and only read afterwards.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarot {

inline std::vector<std::string> card_name;  // 22, by card number: the title of a description
inline std::vector<std::string> card;       // 22, by card number: four sections of text
// 22, by card number: the section "Перевёрнутая карта", heading and body, in the tags of the four. A
// reversed card's description opens with it, joined by ts_line(20); the gallery puts it after the four.
inline std::vector<std::string> perevernutaya_karta;
// Ends the interpretation list's line for a position whose card lies reversed.
inline const std::string pometka_perevernuta = "(карта перевёрнута)";
// 22, by card number: the card of the day's short text, plain prose without tags, in the style the
// screen chooses.
inline std::vector<std::string> tekst_dnya;
inline std::string pro_taro;                // the about page
inline std::vector<std::string> menu_text;  // 13, by button number: the menu labels
inline std::string viberi_kartu;            // the picker prompt's first line, ending in a break
inline std::string nijniy_text;             // the hint under an unfinished spread
inline std::vector<std::string> znach;      // 27, by meaning number: position meanings
inline std::string tolkovanie_rasklada;     // heading of the interpretation list
// What a screen reader says for what is drawn without words: the app, a card lying face down.
inline constexpr const char* app_name = "Таро";
inline constexpr const char* karta_rubashkoy = "Карта рубашкой вверх";

// A card's name as plain text, without markup ("Шут (Дурак)"); empty outside 0..21.
const char* card_plain_name(int k);
// The plain text of a label of menu_text, given its markup; empty for markup that is none of them.
std::string menu_label_plain(std::string_view markup);
// A spread's title as the screens draw one (gold, outlined), from plain text that may not be ours (an
// imported title): it draws exactly those characters.
std::string title_markup(std::string_view plain);

void scr_card_text_ru();  // card, card_name, perevernutaya_karta, tekst_dnya, pro_taro
// The same in pieces of a few cards each, for a start-up spread over turns: the tables are whole once
// every piece has run, in order.
std::vector<std::function<void()>> scr_card_text_ru_pieces();
void scr_menu_text_ru();    // menu_text, viberi_kartu, nijniy_text
void scr_znachenie_kart();  // znach, tolkovanie_rasklada

}  // namespace tarot
