#pragma once
// A reading from the journal, r_zapis: laid out as the spread screen showed it when it was finished,
// read-only. A tap on a card opens its description; the note can be changed and the reading deleted.
// Back closes the innermost layer, then returns to the journal.
#include "content/spreads.hpp"
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <string>
#include <vector>

namespace tarot {

struct _zapis_contr : platform::object {
    const spread* chosen = nullptr;  // the reading's spread; nullptr for one this build does not know

    const char* type_name() const override { return "_zapis_contr"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_draw() override;
    void on_key_release(int key) override;
    void describe(platform::semantics& out) const override;

private:
    std::vector<std::string> list_lines_;
    std::string date_;
};

// One position of the reading, with its card.
struct _zapis_posadka : platform::object {
    int nmb = 0;          // position number minus one
    int card = 0;         // the card laid here
    int perevernuta = 0;  // 1 when it came out reversed
    double scl = 1;       // drawing scale of the slot
    double face = 0.25;

    const char* type_name() const override { return "_zapis_posadka"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_tap() override;
    void on_draw() override;
    void describe(platform::semantics& out) const override;
};

}  // namespace tarot
