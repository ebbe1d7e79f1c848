#pragma once
// The card description viewer: a backdrop and the content over it, opened over the spread screen or
// the gallery. Open exactly while an _opisanie_karti exists.
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

namespace tarot {

// The backdrop: covers the screen beneath. Its creation opens the viewer; its end, by whatever path,
// closes it: fr_vibor back to 0 and the laid-out text released.
struct _opisanie_karti : platform::object {
    const char* type_name() const override { return "_opisanie_karti"; }
    void on_create() override;
    void on_draw() override;
    void on_key_release(int key) override;
    void on_destroy() override;
};

// The content: overlay, name, small picture, ornament, text and the enlarged card; all pointer handling.
// It stands at x 360; its y is the column's position.
struct _pokaz_karti : platform::object {
    double scl = 0.35;  // scale of the small picture
    int pr = 0;         // 1 while a press is tracked
    double yy = 0;      // pointer y at the tracked press
    int swipe = 0;      // 1 once the tracked press moved more than 10 pixels
    double myy = 360;   // the column's y when the last drag ended
    int prr = 0;        // 1 while the enlarged card shows
    int prr_prov = 0;   // releases counted since the card was enlarged
    int warmed = -1;    // the card whose enlarged picture was asked for ahead

    const char* type_name() const override { return "_pokaz_karti"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_timer(int index) override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_tap() override;
    void on_release() override;
    void on_key_release(int key) override;
};

// Which text the viewer reads: a card laid upright; a card laid reversed, turned, with its reversed
// section first; or a card of the gallery, upright, with the reversed section after the four when
// reversed cards are on.
enum class description_of { laid_card, reversed_card, gallery_card };
// What an opener does in its tap handler: the viewer's two objects, then the card to show.
void open_description(int card_number, description_of what = description_of::laid_card);
// What Back does first on a screen that opens descriptions: closes the viewer when it is open; false when
// there was none to close.
bool close_description();

// The width the description and the about text wrap at, both drawn from x 30. Not 700: lines that long
// would run 10 pixels past the canvas edge and be cut off; 660 leaves the right margin equal to the left.
constexpr double page_text_width = 660;

// Black over the whole canvas at alpha 0.6, under the viewer's content and the about page's text.
void draw_darkening();

}  // namespace tarot
