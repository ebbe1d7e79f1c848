/*
 * Holds the fixed layouts of the spreads as compile-time tables. Each position array is viewed by
 * one entry of the main table, which callers either walk whole or search by id; nothing is copied
 * or allocated.
 */
#include "content/spreads.hpp"

#include <array>

namespace tarot {
namespace {

constexpr spread_position odna_karta_situaciya[] = {{360, 360, 0, 900}};
constexpr spread_position p_n_b[] = {{140, 360, 1, 950}, {360, 360, 2, 1000}, {580, 360, 3, 1050}};
constexpr spread_position chto_delat[] = {{140, 360, 4, 950}, {360, 360, 5, 1000}, {580, 360, 6, 1050}};
// Positions are listed in the order of their lines, 50 apart, not by place on the screen: the card
// at the top, meaning 7, comes fourth.
constexpr spread_position analiz[] = {
    {140, 430, 8, 900}, {360, 430, 9, 950}, {580, 430, 10, 1000}, {360, 200, 7, 1050}, {360, 660, 11, 1100}};
constexpr spread_position odna_karta_otnosheniya[] = {{360, 360, 12, 950}};
constexpr spread_position tri_karti_otnosheniya[] = {
    {140, 360, 13, 950}, {360, 360, 14, 1000}, {580, 360, 15, 1050}};
constexpr spread_position piramida[] = {
    {140, 600, 17, 900}, {360, 600, 18, 950}, {580, 600, 19, 1000}, {360, 250, 16, 1050}};
constexpr spread_position ciganskiy[] = {{140, 200, 20, 900},  {360, 200, 21, 950},  {580, 200, 22, 1000},
                                         {140, 430, 23, 1050}, {360, 430, 24, 1100}, {580, 430, 25, 1150},
                                         {360, 660, 26, 1200}};

// The entries only view the arrays above, which have static storage, so the spans stay valid
// throughout the run.
constexpr std::array table = {
    spread{"odna karta situaciya", 1, 0.25, odna_karta_situaciya},
    spread{"p n b", 1, 0.25, p_n_b},
    spread{"chto delat", 1, 0.25, chto_delat},
    spread{"analiz", 0.65, 0.155, analiz},
    spread{"odna karta otnosheniya", 1, 0.25, odna_karta_otnosheniya},
    spread{"tri karti otnosheniya", 1, 0.25, tri_karti_otnosheniya},
    spread{"piramida", 1, 0.25, piramida},
    spread{"ciganskiy", 0.65, 0.155, ciganskiy},
};

}  // namespace

std::span<const spread> spreads() { return table; }

// The id must match exactly, spaces included. The pointer leads into the static table, so the
// caller never frees it.
const spread* find_spread(std::string_view id) {
    for (const spread& s : table)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace tarot
