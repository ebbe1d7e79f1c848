// What must hold in the Tarot app after every frame, whatever was tapped.
#include "content/deck.hpp"
#include "globals.hpp"
#include "monkey.hpp"
#include "screens/galereya.hpp"
#include "screens/main_menu.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/pro_taro.hpp"
#include "screens/rasklad.hpp"
#include "screens/screens.hpp"
#include "screens/spisok_kard.hpp"

#include <map>
#include <set>
#include <sstream>

namespace monkey {
namespace {

using platform::runtime;

// Buttons shown per menu level.
int buttons_of(const std::string& level) {
    if (level == "start" || level == "rasklad" || level == "otnosheniya") return 3;
    if (level == "situaciya") return 4;
    // No count of buttons equals -1, so an unknown level is reported by name and, on a settled
    // main menu, as a wrong number of buttons too.
    return -1;
}

// Remembers each slot's card from frame to frame: a slot is filled once, by the picker it opened, and
// never changes after.
class tarot_checks {
public:
    // Has to see each frame: if the frames in which a picker was open were skipped, the card it
    // placed would look like a change without a picker.
    std::string operator()(runtime& r) {
        std::ostringstream bad;
        check_layers(r, bad);
        check_viewer(r, bad);
        check_menu(r, bad);
        check_reading(r, bad);
        return bad.str() + entries_(r);
    }

private:
    std::map<std::uint64_t, int> slot_cards_;  // by the slot's serial
    entry_counts entries_;

    static void check_layers(const runtime& r, std::ostringstream& bad) {
        using namespace tarot;
        const int pickers = r.count<_spisok_kard>(), headers = r.count<_shapka>(), cards = r.count<_kards>();
        const int backdrops = r.count<_opisanie_karti>(), contents = r.count<_pokaz_karti>();
        if (pickers > 1 || backdrops > 1 || contents > 1 || headers > 1)
            bad << "layers: " << pickers << " _spisok_kard, " << headers << " _shapka, " << backdrops
                << " _opisanie_karti, " << contents << " _pokaz_karti; ";
        if (headers != pickers) bad << "a _shapka without its picker or a picker without it; ";
        // An open picker comes with the whole deck of _kards, and they must be gone when it is; a
        // single leftover card is reported.
        if (cards != (pickers ? card_count : 0)) bad << cards << " _kards with " << pickers << " pickers; ";
        if (contents != backdrops) bad << "_pokaz_karti and _opisanie_karti are not a pair; ";
        if (pickers && backdrops) bad << "the picker and the viewer are open together; ";
        if (pickers && r.screen_name() != "r_rasklad") bad << "a picker on " << r.screen_name() << "; ";
        if (backdrops && r.screen_name() != "r_rasklad" && r.screen_name() != "r_galereya" &&
            r.screen_name() != "r_karta_dnya" && r.screen_name() != "r_zapis")
            bad << "a viewer on " << r.screen_name() << "; ";
    }

    static void check_viewer(const runtime& r, std::ostringstream& bad) {
        using namespace tarot;
        const bool open = r.exists<_opisanie_karti>();
        // fr_vibor must mirror whether the viewer exists, so setting it to 1 with no viewer is
        // noticed on the next check.
        if (fr_vibor != (open ? 1 : 0))
            bad << "fr_vibor is " << fr_vibor << " with the viewer " << (open ? "open" : "closed") << "; ";
        if (!open && op_karti_txt) bad << "op_karti_txt is held with no viewer open; ";
        // Judged only while the viewer is open; what the number holds at other times is not a
        // failure.
        if (open && (nmb_karti < 0 || nmb_karti >= card_count)) bad << "nmb_karti " << nmb_karti << "; ";
    }

    static void check_menu(const runtime& r, std::ostringstream& bad) {
        using namespace tarot;
        // The loader is left out of the menu rules; on the other screens the menu level must be a
        // known one, even where no buttons are shown.
        if (r.screen_name() == "r_loader") return;
        const int shown = buttons_of(menu);
        if (shown < 0) bad << "menu is '" << menu << "'; ";
        const int buttons = r.count<_menu_button>();
        if (r.screen_name() != "r_main") {
            if (buttons) bad << buttons << " menu buttons on " << r.screen_name() << "; ";
            return;
        }
        // The number of buttons is compared only while izm is 0; at any other value a mismatch is
        // let through. A missing _contr is reported first, so the pointer is not read when null.
        const auto* c = r.find<_contr>();
        if (!c || r.count<_contr>() != 1)
            bad << r.count<_contr>() << " _contr on r_main; ";
        else if (c->izm == 0 && buttons != shown)
            bad << buttons << " buttons on menu level '" << menu << "', which has " << shown << "; ";
    }

    void check_reading(const runtime& r, std::ostringstream& bad) {
        using namespace tarot;
        if (r.screen_name() != "r_rasklad") {
            // Leaving the reading forgets its slots, so the next one starts with nothing to
            // compare against.
            slot_cards_.clear();
            if (r.count<_posadka>()) bad << "slots on " << r.screen_name() << "; ";
            return;
        }
        if (r.count<_contr_rasklad>() != 1) bad << r.count<_contr_rasklad>() << " _contr_rasklad; ";
        std::set<int> in_slots;
        std::map<std::uint64_t, int> now;
        // With no picker this is null and equals no slot, so any change of card in that frame is
        // reported.
        const platform::object* picking = r.exists<_spisok_kard>() ? r.resolve(id_posadki) : nullptr;
        // The cast gives null both for a slot that no longer exists and for an object of another
        // type.
        if (r.exists<_spisok_kard>() && !dynamic_cast<const _posadka*>(picking))
            bad << "the picker is open for a slot that has ended; ";
        for (int i = 0; const auto* s = r.nth<_posadka>(i); ++i) {
            now[s->serial()] = s->card;
            const auto was = slot_cards_.find(s->serial());
            // A slot not seen before counts as empty, so one that appears already filled is
            // treated as a change.
            const int before = was == slot_cards_.end() ? -1 : was->second;
            // Only an empty slot may change, and only while its own picker is still there at the
            // end of the frame. From -1 to 5 in the picked slot passes; from -1 to 5 in another
            // slot, or from 5 to 8 in any, is reported.
            if (s->card != before && (before != -1 || s != picking))
                bad << "slot " << s->nmb + 1 << " changed from " << before << " to " << s->card
                    << (s == picking ? "" : " without its picker") << "; ";
            // Empty slots stop here; otherwise -1 would fail the range check below.
            if (s->card == -1) continue;
            if (s->card < 0 || s->card >= card_count)
                bad << "slot " << s->nmb + 1 << " holds card " << s->card << "; ";
            else if (!in_slots.insert(s->card).second)
                bad << "card " << s->card << " lies in two slots; ";
        }
        // Replaces the whole map, which also drops slots that have ended.
        slot_cards_ = std::move(now);
        std::set<int> used;
        // Without list2 no card counts as used, so the slots must then all be empty.
        if (list2)
            for (int n = 0; n < static_cast<int>(list2->size()); ++n)
                if ((*list2)[static_cast<std::size_t>(n)]) used.insert(n);
        // Compared as sets, so both directions are caught: a card marked used that lies in no
        // slot, and a card in a slot that is not marked.
        if (used != in_slots) {
            bad << "used in list2 {";
            for (int n : used) bad << " " << n;
            bad << " } but in the slots {";
            for (int n : in_slots) bad << " " << n;
            bad << " }; ";
        }
    }
};

}  // namespace

program tarot_program() {
    program p;
    p.name = "tarot";
    p.first_screen = "r_loader";
    p.canvas_w = 720;
    p.canvas_h = 1280;
    p.setup = [](platform::runtime& r) { tarot::add_screens(r); };
    p.make_checker = [] { return checker(tarot_checks{}); };
    p.home_screen = "r_main";
    // The innermost layer (the description, the picker, a note, a confirmation), then the screen itself;
    // a journal entry leads back through the journal.
    p.max_backs = 3;
    p.odds.enter = p.odds.tab = p.odds.f1 = 1;
    return p;
}

}  // namespace monkey
