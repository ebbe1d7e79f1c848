#include "screens/pro_taro.hpp"

#include "platform/draw.hpp"
#include "sprites.hpp"

namespace tarot {

void _pro_taro::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

}  // namespace tarot
