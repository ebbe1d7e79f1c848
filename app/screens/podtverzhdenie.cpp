// The confirmation: its panel and question, and the two choices it owns.
#include "screens/podtverzhdenie.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "screens/knopka.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {

// A modal question over the current screen: ask creates the question object and two choice
// buttons, each tied by a pointer to member to one of the question's callbacks. A tap goes through
// choose, which finds the question in the runtime, ends it and then runs the callback; Back ends
// it and runs neither. Both ways pass through on_destroy, which takes the buttons along, so the
// three objects leave together.
constexpr double panel_x1 = 60, panel_y1 = 400, panel_x2 = 660, panel_y2 = 880;
constexpr double choice_y = 800, choice_w = 270, choice_h = 96;  // wide enough for БЕЗ ЗАМЕТКИ

// The question ends first: what a choice does may change the screen.
void choose(std::function<void()> _podtverzhdenie::*choice) {
    auto* open = platform::rt().find<_podtverzhdenie>();
    if (!open) return;
    // Copied first, so the call below does not depend on the ended question still holding it. It
    // may be empty, as `no` is by default.
    const auto act = open->*choice;
    open->destroy();
    if (act) act();
}

}  // namespace

void _podtverzhdenie::on_create() { depth = depth::zametka; }

_podtverzhdenie* ask(const std::string& question, const std::string& yes_label, const std::string& no_label,
                     std::function<void()> yes, std::function<void()> no) {
    auto* q = platform::rt().create<_podtverzhdenie>(0, 0);
    q->question = question;
    q->yes = std::move(yes);
    q->no = std::move(no);
    auto* y = make_choice(yes_label, 220, choice_y, choice_w, choice_h, [] { choose(&_podtverzhdenie::yes); });
    auto* n = make_choice(no_label, 500, choice_y, choice_w, choice_h, [] { choose(&_podtverzhdenie::no); });
    // Depth -13 against the question's -12: the lower one is drawn later, so the buttons lie on
    // the panel.
    y->depth = n->depth = depth::zametka_choice;
    q->yes_button_ = y;
    q->no_button_ = n;
    return q;
}

void _podtverzhdenie::on_key_release(int key) {
    if (key == platform::key_back) destroy();
}

void _podtverzhdenie::on_destroy() {
    auto& r = platform::rt();
    // Resolved at this moment rather than kept as pointers, so a button that has already ended is
    // skipped.
    for (const platform::object_ref& b : {yes_button_, no_button_})
        if (auto* o = r.resolve(b)) o->destroy();
}

void _podtverzhdenie::on_draw() {
    draw_darkening();
    draw_panel(panel_x1, panel_y1, panel_x2, panel_y2);
    platform::draw_sprite_ext(spr_venzel, 0, 360, panel_y1 + 40, 0.9, 1);
    // The wrap width is 660 - 60 - 80 = 520, which leaves 40 on either side of the centred
    // question.
    draw_text_special(360, panel_y1 + 90, question, 1, 0, f_norm, panel_x2 - panel_x1 - 80);
}

void _podtverzhdenie::describe(platform::semantics& out) const { out.text(ts_spoken(question)); }

}  // namespace tarot
