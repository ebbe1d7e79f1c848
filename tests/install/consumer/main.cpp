// Lays out and draws one line of markup on the fake backend, through nothing but the installed headers
// and libraries. Exits 0 when the line was drawn as laid out.
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/fake_backend.hpp"
#include "platform/runtime.hpp"

#include <cstdio>
#include <string>

int main() {
    platform::fake_backend gfx;
    platform::runtime rt(gfx);
    ts_init();
    const std::string markup = "Hello, " + ts_colour(255) + "world";  // "world" in red
    formatted_text laid = text_format(markup, 0, 700);
    text_format_draw(10, 20, laid, 0, 0, 0);
    text_format_destroy(laid);

    // Font 0 of the fake backend is 10 px a character: "world" starts 7 characters in, on the same line.
    bool hello = false, world = false;
    double line_y = -1;
    for (const auto& c : gfx.calls) {
        if (c.type != platform::draw_call::kind::text) continue;
        std::printf("drawn: \"%s\" at %g, %g in colour %d\n", c.text.c_str(), c.x, c.y, static_cast<int>(c.col));
        if (c.text.rfind("Hello", 0) == 0 && c.x == 10 && c.y >= 20 && c.col == 16777215) {
            hello = true;
            line_y = c.y;
        }
        world = world || (c.text == "world" && c.x == 80 && c.y == line_y && c.col == 255);
    }
    if (!hello || !world) {
        std::fprintf(stderr, "consumer: the line was not drawn as laid out\n");
        return 1;
    }
    std::printf("consumer: the installed engine laid out and drew the line\n");
    return 0;
}
