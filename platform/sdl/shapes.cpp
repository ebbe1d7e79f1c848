// Filled rectangles and lines.
#include "backend_state.hpp"

#include <algorithm>

namespace platform::sdl {

void sdl_backend::fill_rect(double x1, double y1, double x2, double y2, colour col, double alpha) {
    auto& m = *impl_;
    if (m.keep([&](canvas_call& c) {
            c.type = canvas_call::kind::rect;
            c.v = {x1, y1, x2, y2};
            c.col = col, c.alpha = alpha;
        }))
        return;
    if (!m.ready(false) || !usable(x1) || !usable(y1) || !usable(x2) || !usable(y2)) return;
    const SDL_Color c = sdl_colour(col, alpha);
    const double s = m.view_scale();
    if (m.soft && m.stack.empty()) {
        // SDL's software fill blends pixel by pixel; a translucent full-screen veil every frame would cost
        // as much as the rest of the frame. Edges go to the nearest whole pixel.
        const auto px = [&](double v) { return static_cast<int>(std::floor(v * s + 0.5)); };
        const int l = px(std::min(x1, x2)), t = px(std::min(y1, y2)), r = px(std::max(x1, x2)),
                  b = px(std::max(y1, y2));
        if (m.held.picture && c.a && l <= 0 && t <= 0 && r >= m.canvas_pw && b >= m.canvas_ph) {
            // The veil over the background: both drawn in one pass.
            SDL_RenderFlush(m.renderer);
            copy_under_veil(m.soft_canvas.get(), m.held.picture, m.held.x, m.held.y, c);
            m.held.picture = nullptr;
            return;
        }
        m.draw_held();
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        blend_fill(m.soft_canvas.get(), l, t, r, b, c);
        return;
    }
    if (m.stack.empty()) m.draw_held();
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{static_cast<float>(std::min(x1, x2) * s), static_cast<float>(std::min(y1, y2) * s),
                      static_cast<float>(std::abs(x2 - x1) * s), static_cast<float>(std::abs(y2 - y1) * s)};
    SDL_RenderFillRectF(m.renderer, &r);
}

void sdl_backend::draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) {
    auto& m = *impl_;
    if (m.keep([&](canvas_call& c) {
            c.type = canvas_call::kind::line;
            c.v = {x1, y1, x2, y2, width};
            c.col = col, c.alpha = alpha;
        }))
        return;
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (!m.ready() || !(width > 0) || !(len > 0) || !usable(x1) || !usable(y1) || !usable(x2) || !usable(y2) ||
        !usable(width))
        return;
    // A quad: the segment offset by half the width on each side.
    const double s = m.view_scale();
    const auto nx = static_cast<float>(-dy / len * width / 2 * s),
               ny = static_cast<float>(dx / len * width / 2 * s);
    const auto ax = static_cast<float>(x1 * s), ay = static_cast<float>(y1 * s);
    const auto bx = static_cast<float>(x2 * s), by = static_cast<float>(y2 * s);
    const SDL_Color c = sdl_colour(col, alpha);
    const SDL_Vertex v[4] = {{{ax + nx, ay + ny}, c, {0, 0}},
                             {{ax - nx, ay - ny}, c, {0, 0}},
                             {{bx + nx, by + ny}, c, {0, 0}},
                             {{bx - nx, by - ny}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(m.renderer, nullptr, v, 4, idx, 6);
}

}  // namespace platform::sdl
