#pragma once
// The prose of the card descriptions and of the about page: plain Russian text, no markup.

namespace content {

struct card_body {
    const char* osnovnoe;       // "Основное": the general meaning
    const char* rabota;         // "Работа"
    const char* soznanie;       // "Сознание"
    const char* otnosheniya;    // "Личные отношения"
    const char* perevernutaya;  // "Перевёрнутая карта": what the card means drawn upside down
    const char* na_den;         // a few sentences for the card drawn as the card of the day
};

extern const card_body card_bodies_0_10[11];
extern const card_body card_bodies_11_21[11];

inline const card_body& card_body_of(int card) {
    return card < 11 ? card_bodies_0_10[card] : card_bodies_11_21[card - 11];
}

extern const char* const about_body_intro;
extern const char* const about_body_warning;

}  // namespace content
