#pragma once
// The spread screen r_rasklad: one numbered slot per position, the title, and under the slots the hint or,
// once every slot holds a card, the interpretation list.
#include "content/spreads.hpp"
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <string>
#include <vector>

namespace tarot {

struct _contr_rasklad : platform::object {
    int vsekarti = 0;     // 1 once every slot holds a card
    int vibor_karti = 0;  // 1 while the card picker is open
    int vibrano = 0;      // scratch count of the all-filled test

    const char* type_name() const override { return "_contr_rasklad"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_draw() override;
    void on_key_release(int key) override;

    // Counts the filled slots; when all are, the hint gives way to the interpretation list and the reading
    // is saved in the journal.
    void all_filled_test();

    const spread* chosen = nullptr;  // rasklad's row of the spread table; nullptr for an unknown id
private:
    void save_reading() const;
    std::vector<std::string> list_lines_;  // the interpretation list, one markup line per position
};

// One position of the spread.
struct _posadka : platform::object {
    int nmb = 0;          // position number minus one
    int card = -1;        // the card placed here, -1 while empty
    int perevernuta = 0;  // 1 when it came out reversed
    double scl = 1;       // drawing scale of the slot
    int spr = 9;          // the frame sprite: the empty-position frame

    const char* type_name() const override { return "_posadka"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_tap() override;
    void on_draw() override;
};

// The reading as this screen draws it, for the journal's entries too. The one line per position of the
// interpretation list, as markup, marked where the position's card lies reversed:
std::vector<std::string> interpretation_lines(const spread& s, const std::vector<bool>& reversed = {});
// The background, the title, the ornament, and under it the hint or, once complete, the interpretation
// heading and list (s nullptr: an unknown spread, which has no list).
void draw_reading_page(const std::string& title, const spread* s, const std::vector<std::string>& lines,
                       bool complete);
// One slot: its frame sprite at scale scl, the card's face (card -1: none; reversed: turned half a turn)
// and the position number.
void draw_slot(double x, double y, int frame_sprite, double scl, double face_scale, int card, bool reversed,
               int number);

// A position number centred on (x, y) in f_posadka, gold; on a laid card over a dark badge. The slots
// draw theirs with it, and so does the contact sheet.
void draw_position_number(double x, double y, int number, bool on_card);

}  // namespace tarot
