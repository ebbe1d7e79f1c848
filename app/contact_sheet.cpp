// contact_sheet OUT.png: every sprite and every card face of the manifest on one labelled picture.
#include "globals.hpp"
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/program.hpp"
#include "platform/sdl_backend.hpp"
#include "screens/rasklad.hpp"
#include "sprites.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>

#ifndef TAROT_SHARE_DIR
#define TAROT_SHARE_DIR "share/tarot"
#endif

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr int sheet_w = 2420, sheet_h = 1500;
constexpr int cell_w = 220, face_h = 358;  // a face at 0.25

void label(double x, double y, const std::string& text) {
    draw_set_colour(16777215);
    draw_set_halign(1);
    draw_set_valign(0);
    draw_text(x, y, text);
}

// Draws the sprite scaled to fit the box, centred in it, and labels it underneath.
void sprite_in_box(int id, int frame, const std::string& name, double x, double y, double w, double h) {
    const double scale = std::min({w / sprite_width(id), h / sprite_height(id), 1.0});
    const double dw = sprite_width(id) * scale, dh = sprite_height(id) * scale;
    const double left = x + (w - dw) / 2, top = y + (h - dh) / 2;
    draw_set_colour(make_colour_rgb(60, 60, 70));
    draw_rectangle(left - 1, top - 1, left + dw + 1, top + dh + 1);
    draw_sprite_ext(id, frame, left + sprite_xorigin(id) * scale, top + sprite_yorigin(id) * scale, scale, scale);
    label(x + w / 2, y + h + 6, name);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "out/contact_sheet.png";
    try {
        const std::string share = find_share_dir("tarot", TAROT_SHARE_DIR);
        const asset_table table =
            read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts");
        sdl::sdl_backend gfx(
            {.headless = true, .canvas_w = sheet_w, .canvas_h = sheet_h, .title = "contact sheet"});
        install_assets(table, gfx);
        set_backend(&gfx);

        gfx.begin_frame();
        draw_set_colour(make_colour_rgb(28, 28, 34));
        draw_rectangle(0, 0, sheet_w, sheet_h);
        draw_set_font(tarot::f_norm);

        // Two rows of eleven faces, each with a position number over it as a laid card shows it, the
        // numbers 1 to 7 taking turns, so that each can be checked on many faces.
        tarot::color_gold = make_colour_rgb(tarot::gold_r, tarot::gold_g, tarot::gold_b);
        for (int k = 0; k < 22; ++k) {
            const double x = 10 + (k % 11) * cell_w, y = 10 + (k / 11) * (face_h + 60);
            sprite_in_box(tarot::spr_carts, k, "spr_carts " + std::to_string(k), x, y, cell_w - 10, face_h);
            tarot::draw_position_number(x + (cell_w - 10) / 2.0, y + face_h / 2.0, k % 7 + 1, true);
        }
        // Every other sprite in one row, in boxes that keep the screen-sized ones readable.
        double x = 10;
        const double y = 2 * (face_h + 60) + 20;
        for (const auto& [id, def] : table.sprites) {
            if (id == tarot::spr_carts) continue;
            const double w = def.width >= 700 ? 300 : 150;
            sprite_in_box(id, 0, std::to_string(id) + "#" + def.name, x, y, w, 540);
            x += w + 12;
        }
        gfx.end_frame();
        if (fs::path(out).has_parent_path()) fs::create_directories(fs::path(out).parent_path());
        gfx.save_screenshot(out);
        std::cout << "wrote " << out << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "contact_sheet: " << e.what() << "\n";
        return 1;
    }
}
