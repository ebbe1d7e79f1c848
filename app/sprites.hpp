#pragma once
// Sprite and font numbers of the app; assets/manifest.txt declares the same numbers.

namespace tarot {

constexpr int spr_empty_slot = 9;  // the frame of an empty position
constexpr int spr_fon = 10;
constexpr int spr_logo = 11;
constexpr int spr_venzel = 12;
constexpr int spr_menu_mask = 13;
constexpr int spr_carts = 14;  // frame k is card k
constexpr int spr_rubashka = 15;
constexpr int spr_shapka = 16;   // the picker's header band
constexpr int spr_badge = 17;    // under a position number on a laid card
constexpr int spr_znachki = 18;  // the journal's control icons, frame by knopka_icon

constexpr int f_norm = 0;
constexpr int f_big = 1;
constexpr int f_norm_italic = 2;
constexpr int f_norm_bold = 3;
constexpr int f_label = 4;    // menu labels, titles, prompts, interpretation lines
constexpr int f_heading = 5;  // the interpretation heading
constexpr int f_menu = 6;
constexpr int f_posadka = 7;  // position numbers
constexpr int f_melkiy = 8;   // small print: control labels, dates, counts

}  // namespace tarot
