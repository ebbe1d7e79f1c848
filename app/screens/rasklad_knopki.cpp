// The note on a finished spread: typed over the reading and kept with it in the journal.
#include "screens/rasklad_knopki.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "globals.hpp"
#include "journal/app_journal.hpp"
#include "platform/clock.hpp"
#include "screens/knopka.hpp"
#include "screens/podelitsya.hpp"
#include "screens/rasklad.hpp"
#include "screens/zametka.hpp"

namespace tarot {
namespace {

// Kept with the reading the screen saved when its last card was laid.
void keep_note(const std::string& text) {
    // An unchanged text stops here, so closing the editor without an edit does not touch the
    // journal.
    if (text == zametka_rasklada) return;
    zametka_rasklada = text;
    // With no saved entry there is nothing to attach the note to, and it stays only in
    // zametka_rasklada, from which sharing still takes it.
    if (!saved_reading_id.empty()) the_journal().set_note(saved_reading_id, text);
}

}  // namespace

void place_reading_controls() {
    // The note is a global and outlives the screen, so a note from the previous reading would
    // otherwise open in the editor and go into the shared picture.
    zametka_rasklada.clear();
    const reading_places& at = reading_places_for(rasklad);
    auto* note = make_knopka(knopka_icon::zametka, journal_text::zametka, at.zametka,
                             [] { open_zametka(zametka_rasklada, keep_note); });
    note->left = note->right = at.half_width;
    // The controller is looked up at each call instead of being captured, so the test gives false
    // when there is none.
    note->shown = [] {
        const auto* c = platform::rt().find<_contr_rasklad>();
        return c && c->vsekarti == 1 && no_layer_open();
    };
    auto* share = make_knopka(knopka_icon::podelitsya, journal_text::podelitsya, at.podelitsya, [] {
        const auto* c = platform::rt().find<_contr_rasklad>();
        if (!c || !c->chosen) return;
        // One entry per position, filled through nmb, so the cards come out in position order; the
        // range test keeps a stray nmb from writing outside the vector.
        std::vector<laid> cards(c->chosen->positions.size());
        for (int i = 0; const auto* slot = platform::rt().nth<_posadka>(i); ++i)
            if (slot->nmb >= 0 && slot->nmb < static_cast<int>(cards.size()))
                cards[static_cast<std::size_t>(slot->nmb)] = {slot->card, slot->perevernuta == 1};
        share_reading({vibranniy_rasklad, menu_label_plain(vibranniy_rasklad), rasklad, std::move(cards),
                       platform::now(), zametka_rasklada});
    });
    share->left = share->right = at.half_width;
    // The same condition for both, so the two controls appear and disappear together.
    share->shown = note->shown;
}

}  // namespace tarot
