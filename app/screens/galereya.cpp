#include "screens/galereya.hpp"

#include "platform/draw.hpp"
#include "sprites.hpp"

namespace tarot {

void _galereya_contr::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

}  // namespace tarot
