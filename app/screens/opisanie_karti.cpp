#include "screens/opisanie_karti.hpp"

#include "globals.hpp"
#include "platform/draw.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

namespace tarot {

void _opisanie_karti::on_create() {
    depth = depth::viewer_backdrop;
    fr_vibor = 1;
    platform::rt().create<_pokaz_karti>(360, 360);
    nmb_karti = 0;
}

void _opisanie_karti::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

void _opisanie_karti::on_destroy() { fr_vibor = 0; }

void open_description(int card_number) {
    platform::rt().create<_opisanie_karti>(0, 0);
    nmb_karti = card_number;
}

}  // namespace tarot
