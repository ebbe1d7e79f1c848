#include "screens/screens.hpp"

#include "globals.hpp"
#include "journal/app_journal.hpp"
#include "journal/warm_up.hpp"
#include "screens/dnevnik.hpp"
#include "screens/galereya.hpp"
#include "screens/karta_dnya.hpp"
#include "screens/kopiya.hpp"
#include "screens/loader.hpp"
#include "screens/main_menu.hpp"
#include "screens/nastroyki.hpp"
#include "screens/pro_taro.hpp"
#include "screens/rasklad.hpp"
#include "screens/rasklad_knopki.hpp"
#include "screens/zapis.hpp"

namespace tarot {

void add_screens(platform::runtime& r) {
    r.set_globals(describe_globals);
    // The journal opens as the app starts, before its first frame, and what it has to tell (a file set
    // aside, a save that failed) is shown on the frame after it happens, whichever screen is up.
#ifdef TAROT_WEB_PAGE
    // In the page all of that runs on its one thread: SQLite's code is first run in short pieces.
    for (auto& piece : journal::warm_up_pieces()) r.before_next_frame(std::move(piece));
#endif
    r.before_next_frame(open_journal);
    r.each_frame([&r] {
        for (const std::string& message : the_journal().take_messages()) r.gfx().show_message(message);
        poll_journal_copies();
    });
    r.add_screen("r_loader", [&r] { r.create<_loader>(0, 0); });
    r.add_screen("r_main", [&r] {
        r.create<_contr>(0, 0);
        place_menu_entries();
    });
    r.add_screen("r_rasklad", [&r] {
        r.create<_contr_rasklad>(0, 0);
        place_reading_controls();
    });
    r.add_screen("r_pro_taro", [&r] { r.create<_pro_taro>(0, 0); });
    r.add_screen("r_galereya", [&r] { r.create<_galereya_contr>(0, 0); });
    r.add_screen("r_dnevnik", [&r] { r.create<_dnevnik_contr>(0, 0); });
    r.add_screen("r_zapis", [&r] { r.create<_zapis_contr>(0, 0); });
    r.add_screen("r_karta_dnya", [&r] {
        r.create<_karta_dnya>(0, 0);
        place_karta_dnya_controls();
    });
    r.add_screen("r_nastroyki", [&r] {
        r.create<_nastroyki>(0, 0);
        place_nastroyki_controls();
    });
}

}  // namespace tarot
