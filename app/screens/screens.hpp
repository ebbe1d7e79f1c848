#pragma once
#include "platform/runtime.hpp"

namespace tarot {

// The app's screens in their fixed order: r_loader, r_main, r_rasklad, r_pro_taro, r_galereya and, where
// there is a journal, r_dnevnik and r_zapis, each with its controller placed on it.
void add_screens(platform::runtime& r);

// Draw depths: lower is drawn later, on top. The picker lies over the spread screen, the description viewer
// over everything of the screen beneath it.
namespace depth {
constexpr int screen = 0;   // controllers: background, titles, lists
constexpr int slot = -1;    // the spread's positions, the gallery's cards
constexpr int knopka = -1;  // the journal's controls, in free space beside them
constexpr int picker = -2;  // the picker's background
constexpr int picker_card = -3;
constexpr int picked_card = -6;    // the picked card and its enlarged copy, over the other cards
constexpr int picker_header = -7;  // over the cards that scroll beneath it
constexpr int viewer_backdrop = -10;
constexpr int viewer = -11;
constexpr int zametka = -12;  // the note editor and the confirmation, over everything of their screen
constexpr int zametka_choice = -13;
}  // namespace depth

}  // namespace tarot
