#pragma once
// The app on a spread screen, opened as the menu opens it, with a way to lay its cards the way a user does.
#include "app_fixture.hpp"
#include "content/deck.hpp"
#include "screens/rasklad.hpp"
#include "screens/spisok_kard.hpp"

#include <string>
#include <vector>

namespace app_test {

using namespace tarot;

// The grid position of the picker: column n mod 4, row n div 4.
inline double grid_x(int n) { return 100 + 170 * (n % 4); }
inline double grid_y(int n) { return 360 + 250 * (n / 4); }

struct reading : app_fixture {
    // Opens the spread screen the way the menu does.
    void open(const std::string& id) {
        rasklad = id;
        scr_tosovka();
        r.goto_screen("r_rasklad");
        frames(1);
    }
    _contr_rasklad& controller() { return *r.find<_contr_rasklad>(); }
    std::vector<_posadka*> slots() { return all<_posadka>(); }
    bool picker_open() const { return r.exists<_spisok_kard>(); }
    _kards* grid_card(int n) {
        for (auto* k : all<_kards>())
            if (k->x == grid_x(n) && k->starty == grid_y(n)) return k;
        return nullptr;
    }
    // Taps slot i, picks the card at grid position n, lets the copy grow and closes with a tap elsewhere.
    void fill(std::size_t slot, int n) {
        tap(slots()[slot]->x, slots()[slot]->y);
        ASSERT_TRUE(picker_open());
        tap(grid_x(n), grid_y(n));
        frames(9);
        tap(700, 1270);
        ASSERT_FALSE(picker_open());
    }
    void fill_all() {
        const std::size_t n = slots().size();
        for (std::size_t i = 0; i < n; ++i) fill(i, static_cast<int>(i));
    }
};

}  // namespace app_test
