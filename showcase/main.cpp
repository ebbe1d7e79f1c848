// showcase: the rich-text engine's example screens and free play.
#include "engine/hyphenation.hpp"
#include "platform/program.hpp"
#include "showcase.hpp"

#ifndef TAROT_SHARE_DIR
#define TAROT_SHARE_DIR "share/tarot"
#endif

namespace {
// The built-in tour of the headless run; shots are written under out/tour/showcase/. Key 13 is Enter,
// 9 Tab, 8 Back, 112 F1.
const char* const tour =
    "wait 2\n"
    "shot 01_three_ways.png\n"
    "key 13\nwait 1\nshot 02_tags.png\n"
    "key 13\nwait 1\nshot 03_tag_reference.png\n"
    "key 13\nwait 1\nshot 04_tag_image.png\n"
    "key 13\nwait 1\nshot 05_tag_line.png\n"
    "key 13\nwait 1\nshot 06_tag_font.png\n"
    "key 13\nwait 1\nshot 07_tag_outline.png\n"
    "key 13\nwait 1\nshot 08_tag_halign.png\n"
    "key 13\nwait 1\nshot 09_tag_other.png\n"
    "key 13\nwait 1\n"
    "text [red]I[white] have [red]99[white][coin]\n"
    "shot 10_keywords_typed.png\n"
    "key 13\nwait 1\n"
    "wait 412\n"  // the typewriter half-way: about 124 of its 248 characters
    "shot 11_typewriter_half_way.png\n"
    "key 13\nwait 1\nshot 12_user_tags_and_effects.png\n"
    // The word-wrap example at 500 and at 300 px, each by the default rule and then (H, key 72) with
    // breaks only where the dictionary allows.
    "key 13\nwait 1\nshot 13_word_wrap_500.png\n"
    "key 72\nwait 1\nshot 13_word_wrap_500_dictionary.png\nkey 72\n"
    "press 330 300\nmove 310 300\nrelease\nwait 1\nshot 13_word_wrap_300.png\n"
    "key 72\nwait 1\nshot 13_word_wrap_300_dictionary.png\n"
    "key 112\nwait 1\nshot 14_free_play.png\n";
}  // namespace

int main(int argc, char** argv) {
    platform::program_def def;
    def.name = "tarot-showcase";
    def.title = "Showcase";
    def.manifest = "showcase/manifest.txt";
    def.first_screen = "r_test";
    def.canvas_w = showcase::canvas_w;
    def.canvas_h = showcase::canvas_h;
    def.setup = [](platform::runtime& r, const platform::asset_table& assets) {
        for (const platform::hyphenation_def& d : assets.dictionaries)
            engine::load_hyphenation_dictionary(
                d.script == "cyrillic" ? engine::script::cyrillic : engine::script::latin, d.file);
        showcase::add_screens(r);
    };
    def.tour = tour;
    def.tour_dir = "out/tour/showcase";
    return platform::run_program(argc, argv, def, TAROT_SHARE_DIR);
}
