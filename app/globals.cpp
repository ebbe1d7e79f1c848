// The globals as the scene dump shows them. The content tables are left out: they are built once at
// start-up and never change.
#include "globals.hpp"

#include "content/deck.hpp"
#include "engine/layout.hpp"

namespace tarot {

void describe_globals(platform::field_writer& out) {
    out("menu", menu);
    out("color_gold", color_gold);
    out("rasklad", rasklad);
    out("vibranniy_rasklad", vibranniy_rasklad);
    out("znach_nachalo", znach_nachalo);
    out("id_posadki", id_posadki);
    out("ogranichenie_vibora", ogranichenie_vibora);
    out("fr_vibor", fr_vibor);
    out("nmb_karti", nmb_karti);
    // The laid-out text is written as its number of lines, or null while there is none.
    if (op_karti_txt)
        out("op_karti_txt", static_cast<double>(op_karti_txt->line_count()));
    else
        out.null("op_karti_txt");
    out("list", list);
    out("list2", list2);
    out("list3", list3);
    out("perevorot", perevorot);
    out("perevernutye_karty", perevernutye_karty ? 1 : 0);
    out("karta_perevernuta", karta_perevernuta);
}

}  // namespace tarot
