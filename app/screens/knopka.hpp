#pragma once
// The controls that the journal brought: a gold medallion with its icon and a small label under it, or a
// label alone in a gold frame (the choices of a confirmation). Each stands in space that the screens of the
// reading leave free, and its tap shape is a box of at least 96 x 96 canvas pixels.
//
// Where they stand (canvas pixels, the medallion's centre; the tap box runs 90 to either side, from 48
// above to 76 below, taking in the label):
//   top menu, level "start", under the closing ornament:   КАРТА ДНЯ (160, 1200), ДНЕВНИК (360, 1200),
//                                                          НАСТРОЙКИ (560, 1200)
//   a finished spread and a journal entry, in the space its
//   slots leave free above the ornament, so that the
//   interpretation list keeps its whole width (a reversed
//   card's mark makes its line long):                      ЗАМЕТКА, ПОДЕЛИТЬСЯ, УДАЛИТЬ (journal entries
//                                                          only), by spread: reading_places_for
//   today's card, under its text:                          ПОДРОБНЕЕ (250, 1190), ПОДЕЛИТЬСЯ (600, 1190)
//   the settings:                                          the switch of reversed cards (360, 300)
//   the journal's statistics, under the bars:              СОХРАНИТЬ КОПИЮ (195, 1200),
//                                                          ЗАГРУЗИТЬ КОПИЮ (525, 1200), in the browser
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace tarot {

// The icons, frames of spr_znachki.
enum class knopka_icon {
    dnevnik,
    karta_dnya,
    nastroyki,
    zametka,
    podelitsya,
    udalit,
    statistika,
    export_,
    import_,
    none
};

struct knopka_place {
    double x, y;
};
namespace place {
constexpr knopka_place menu_karta_dnya{160, 1200}, menu_dnevnik{360, 1200}, menu_nastroyki{560, 1200};
constexpr knopka_place karta_dnya_podelitsya{600, 1190};
constexpr knopka_place export_{195, 1200}, import_{525, 1200};
}  // namespace place

// A finished reading's controls, and how far each tap box reaches to either side (less where its slots
// leave less room; never under 48, so that a box is at least 96 wide). A picture of the reading has no
// controls: the free space they stand in (or the larger part of it) holds the note, when asked for.
struct place_box {
    double x1, y1, x2, y2;
};
struct reading_places {
    knopka_place zametka, podelitsya, udalit;
    double half_width;
    place_box note;
};
const reading_places& reading_places_for(std::string_view spread_id);

struct _knopka : platform::object {
    std::string label;                                    // markup drawn under the icon, or alone
    int icon = -1;                                        // frame of spr_znachki, -1 for a label alone
    double left = 90, top = 48, right = 90, bottom = 76;  // the tap box: how far it reaches from (x, y)
    std::function<void()> act;                            // what a tap does
    bool tab = false;              // a label alone, without a frame: one of the journal's two views
    std::function<bool()> active;  // for a tab: its view is the one shown
    // Whether it shows and takes taps now; a control under an open layer does neither.
    std::function<bool()> shown = [] { return true; };
    // While it answers true, a slow glow round the icon invites a tap.
    std::function<bool()> glow;

    const char* type_name() const override { return "_knopka"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_draw() override;
    void on_tap() override;
    bool contains(double px, double py) const override;

private:
    void draw_glow();
    double glow_since = -1;  // the clock when the glow was first drawn
};

// The glow's copy of the icon, to its size.
constexpr double knopka_glow_scale = 1.35;

// A control with its icon and label at its place.
_knopka* make_knopka(knopka_icon icon, const std::string& label, knopka_place at, std::function<void()> act);
// A choice of a confirmation: its label alone in a gold frame, w x h around (x, y).
_knopka* make_choice(const std::string& label, double x, double y, double w, double h, std::function<void()> act);

// No layer lies over the screen: no picker, description, note or confirmation. Controls of the screen
// beneath show and take taps only then.
bool no_layer_open();

// Gold with the black outline of the menu's labels, before a label's text.
std::string small_label(const std::string& text);
// A dark field in a double gold frame: the confirmation, the note, a choice. The field is opaque, so
// that what lies beneath never shows through the text on it.
constexpr platform::colour panel_colour = platform::make_colour_rgb(11, 9, 32);
void draw_panel(double x1, double y1, double x2, double y2);

}  // namespace tarot
