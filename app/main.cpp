// tarot: the Tarot app.
#include "platform/program.hpp"
#include "screens/screens.hpp"

#ifndef TAROT_SHARE_DIR
#define TAROT_SHARE_DIR "share/tarot"
#endif

namespace {
// The built-in tour of the headless run; shots are written under out/tour/.
const char* const tour =
    "shot 01_loader.png\n"
    "wait 3\n"
    "shot 02_menu.png\n";
}  // namespace

int main(int argc, char** argv) {
    platform::program_def def;
    def.name = "tarot";
    def.title = "Таро";
    def.manifest = "manifest.txt";
    def.first_screen = "r_loader";
    def.setup = [](platform::runtime& r, const platform::asset_table&) { tarot::add_screens(r); };
    def.tour = tour;
    return platform::run_program(argc, argv, def, TAROT_SHARE_DIR);
}
