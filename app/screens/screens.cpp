#include "screens/screens.hpp"

#include "platform/draw.hpp"
#include "screens/loader.hpp"
#include "sprites.hpp"

namespace tarot {

void _fon::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

void add_screens(platform::runtime& r) {
    r.add_screen("r_loader", [&r] { r.create<_loader>(0, 0); });
    for (const char* name : {"r_main", "r_rasklad", "r_pro_taro", "r_galereya"})
        r.add_screen(name, [&r] { r.create<_fon>(0, 0); });
}

}  // namespace tarot
