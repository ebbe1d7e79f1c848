/*
 * Turns a table of image sizes and types into captioned examples, each an earth image between
 * "hello " and "!". All rows go through the same full ts_image call.
 */
#include "screens/o_test_tag_image.hpp"

#include "engine/markup.hpp"
#include "showcase.hpp"

namespace showcase {

namespace {
// The recipe is only shown, while the numbers build the image, so an edit to one does not change
// the other. Arguments that a recipe leaves out still need values here: "s_world" alone has -1,
// -1, 0, 0, 0.
struct row {
    double y;
    const char* recipe;  // the image builder's arguments as the caption writes them
    double w, h, type, part_x, part_y;
};
// The last caption says 30 for the part's Y although the example uses 40.
constexpr row rows[] = {
    {100, "s_world", -1, -1, 0, 0, 0},
    {160, "s_world, ts.original, ts.original", img_original, img_original, 0, 0, 0},
    {300, "s_world, 100, ts.standart, ts.img_fullscale", 100, img_standart, img_fullscale, 0, 0},
    {360, "s_world, ts.original, ts.standart, ts.img_partscale", img_original, img_standart, img_partscale, 0, 0},
    {420, "s_world, 100, ts.standart, ts.img_scale", 100, img_standart, img_scale, 0, 0},
    {480, "s_world, ts.original, ts.standart, ts.img_part", img_original, img_standart, img_part, 0, 0},
    {540, "s_world, ts.original, ts.standart, ts.img_part, 0, 30", img_original, img_standart, img_part, 0, 40},
};
}  // namespace

void o_test_tag_image::on_create() {
    ts_init();
    for (const row& r : rows)
        examples.push_back(captioned(10, r.y, std::string("\"hello \"+ts_image(") + r.recipe + ")+\"!\"",
                                     "hello " + ts_image(s_world, r.w, r.h, r.type, r.part_x, r.part_y) + "!"));
}

}  // namespace showcase
