// tarot: the Tarot app.
#include "journal/transfer.hpp"
#include "platform/program.hpp"
#include "screens/dnevnik.hpp"
#include "screens/kopiya.hpp"
#include "screens/screens.hpp"

#include <iostream>

#ifndef TAROT_SHARE_DIR
#define TAROT_SHARE_DIR "share/tarot"
#endif

namespace {
// The built-in tour of the headless run; shots are written under out/tour/. Taps name grid positions of
// the picker, so the tour reads the same whatever the shuffle.
const char* const tour =
    "shot 01_loader.png\n"
    "wait 3\n"
    "shot 02_menu.png\n"
    "tap 360 780\n"  // ГАДАТЬ
    "shot 03_menu_rasklad.png\n"
    "tap 360 780\n"  // СИТУАЦИЯ
    "shot 04_menu_situaciya.png\n"
    "key 8\n"
    "tap 360 910\n"  // ОТНОШЕНИЯ
    "shot 05_menu_otnosheniya.png\n"
    "key 8\n"
    "tap 360 780\n"
    "tap 360 910\n"  // ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ
    "wait 1\n"
    "shot 06_pnb_empty.png\n"
    "tap 140 360\n"
    "wait 1\n"
    "shot 07_picker_open.png\n"
    "press 300 1100\n"
    "move 300 900\n"
    "move 300 700\n"
    "shot 08_picker_dragged.png\n"
    "release\n"
    "tap 270 210\n"  // grid position 5, dragged 400 up
    "wait 3\n"
    "shot 09_picked_growing.png\n"
    "wait 8\n"
    "shot 10_picked_enlarged.png\n"
    "tap 700 1270\n"
    "shot 11_pnb_one_card.png\n"
    "tap 360 360\n"
    "shot 12_picker_second_opening.png\n"
    "tap 270 360\n"
    "wait 10\n"
    "tap 700 1270\n"
    "tap 580 360\n"
    "tap 440 360\n"
    "wait 10\n"
    "tap 700 1270\n"
    "wait 60\n"  // a second to read it
    "shot 13_pnb_complete.png\n"
    "key 8\n"  // leaves; the interstitial requested on the menu's entry is ready by now
    "wait 1\n"
    "shot 14_interstitial.png\n"
    "tap 360 640\n"
    "key 8\n"
    "wait 1\n"
    "tap 360 1040\n"  // ЦЫГАНСКИЙ РАСКЛАД
    "wait 1\n"
    "shot 15_ciganskiy_empty.png\n"
    "tap 140 200\ntap 100 360\nwait 10\ntap 700 1270\n"
    "tap 360 200\ntap 270 360\nwait 10\ntap 700 1270\n"
    "tap 580 200\ntap 440 360\nwait 10\ntap 700 1270\n"
    "tap 140 430\ntap 610 360\nwait 10\ntap 700 1270\n"
    "tap 360 430\ntap 100 610\nwait 10\ntap 700 1270\n"
    "tap 580 430\ntap 270 610\nwait 10\ntap 700 1270\n"
    "tap 360 660\n"
    "wait 1\n"
    "shot 16_ciganskiy_last_pick.png\n"
    "tap 440 610\nwait 10\ntap 700 1270\n"
    "wait 1\n"
    "shot 17_ciganskiy_complete.png\n"
    "key 8\n"
    "wait 1\n"
    "tap 360 640\n"  // closes the interstitial, if one was ready
    "wait 1\n"
    // The description viewer over a reading, the gallery and the about page.
    // Starts on the main menu and ends on its top level. Back climbs to the top level first: from "rasklad"
    // (where the gypsy reading leaves the menu) it goes to "start", on "start" it does nothing.
    "key 8\n"
    "wait 1\n"
    // ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА (СИТУАЦИЯ); the slot, the picker's first card, closed once grown.
    "tap 360 780\n"
    "tap 360 780\n"
    "tap 360 780\n"
    "wait 1\n"
    "tap 360 360\n"
    "tap 100 360\n"
    "wait 10\n"
    "tap 700 1270\n"
    // The filled slot opens its description: its first frame has no text yet.
    "press 360 360\n"
    "release\n"
    "shot 20_viewer_opening.png\n"
    "wait 1\n"
    "shot 21_viewer_from_spread.png\n"
    // A tap on the small picture enlarges the card; the next tap anywhere shows it small again.
    "tap 360 360\n"
    "shot 22_viewer_enlarged.png\n"
    "tap 700 1270\n"
    "press 360 1200\n"
    "move 360 1000\n"
    "move 360 600\n"
    "shot 23_viewer_scrolled.png\n"
    "release\n"
    "key 8\n"
    "wait 1\n"
    "shot 24_spread_after_viewer.png\n"
    // Leaves the spread; a ready interstitial is closed by the tap, which otherwise hits nothing.
    "key 8\n"
    "wait 1\n"
    "tap 360 640\n"
    "key 8\n"
    "key 8\n"
    "wait 1\n"
    // ГАЛЕРЕЯ КАРТ ТАРО, dragged up 700; card 21 opens its description.
    "tap 360 1040\n"
    "wait 1\n"
    "shot 25_gallery.png\n"
    "press 360 1200\n"
    "move 360 900\n"
    "move 360 500\n"
    "shot 26_gallery_scrolled.png\n"
    "release\n"
    "tap 270 730\n"
    "wait 1\n"
    "shot 27_viewer_from_gallery.png\n"
    "key 8\n"
    "wait 1\n"
    "shot 28_gallery_after_viewer.png\n"
    "key 8\n"
    "wait 1\n"
    // ПРОЧИТАТЬ ПРО КАРТЫ ТАРО, at rest and dragged up 300.
    "tap 360 910\n"
    "wait 1\n"
    "shot 30_about.png\n"
    "press 360 900\n"
    "move 360 750\n"
    "move 360 600\n"
    "shot 31_about_scrolled.png\n"
    "release\n"
    "key 8\n"
    "wait 1\n"
    "shot 32_menu_after_about.png\n"
    // The journal holds the tour's readings, newest first; the newest opened, its note typed, then the
    // statistics.
    "tap 360 1200\n"  // ДНЕВНИК
    "wait 2\n"
    "shot 33_journal.png\n"
    "tap 300 268\n"
    "wait 2\n"
    "shot 34_journal_entry.png\n"
    "tap 150 640\n"  // ЗАМЕТКА, under the single slot
    "text Колесо повернулось: <<tag#0|http://example.com|>> остаётся текстом\n"
    "wait 1\n"
    "shot 35_note.png\n"
    "key 8\n"
    "key 8\n"
    "tap 530 60\n"  // СТАТИСТИКА
    "wait 2\n"
    "shot 36_statistics.png\n"
    "key 8\n"
    "wait 1\n";
}  // namespace

int main(int argc, char** argv) {
    platform::program_def def;
    def.name = "tarot";
    def.title = "Таро";
    def.manifest = "manifest.txt";
    def.first_screen = "r_loader";
    def.setup = [](platform::runtime& r, const platform::asset_table&) { tarot::add_screens(r); };
    def.tour = tour;
    def.data_name = "tarot";
    def.commands = {
        {"--export-journal", "FILE.json", "write the journal to FILE.json and exit",
         [](const std::string& folder, const std::string& file) {
             return tarot::journal::export_journal(folder, file, std::cout, std::cerr);
         }},
        {"--import-journal", "FILE.json", "add the readings of FILE.json that the journal lacks, and exit",
         [](const std::string& folder, const std::string& file) {
             return tarot::journal::import_journal(folder, file, tarot::journal_import_rules(), std::cout,
                                                   std::cerr);
         }},
    };
#ifdef TAROT_WEB_PAGE
    // A page has no file names to give: its journal screen offers a download and takes an upload instead.
    tarot::offer_export = tarot::offer_journal_copy;
    tarot::offer_import = tarot::take_journal_copy;
#endif
    return platform::run_program(argc, argv, def, TAROT_SHARE_DIR);
}
