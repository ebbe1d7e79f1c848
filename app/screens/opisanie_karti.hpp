#pragma once
// The card description viewer: a backdrop and the content over it, opened over the spread screen or
// the gallery. Open exactly while an _opisanie_karti exists.
#include "platform/runtime.hpp"

namespace tarot {

// The backdrop: covers the screen beneath. Its creation opens the viewer, its end closes it.
struct _opisanie_karti : platform::object {
    const char* type_name() const override { return "_opisanie_karti"; }
    void on_create() override;
    void on_draw() override;
    void on_destroy() override;
};

// The content: name, small picture, ornament, text and the enlarged card; all pointer handling.
struct _pokaz_karti : platform::object {
    const char* type_name() const override { return "_pokaz_karti"; }
};

// What an opener does in its tap handler: the viewer's two objects, then the card to show.
void open_description(int card_number);

}  // namespace tarot
