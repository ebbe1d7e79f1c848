#pragma once
// Cached text: markup with a picture of it, made on first use, after a change and after the platform lost
// it. The picture has a transparent margin of 5 pixels on every side: (width + 10) x (height + 10).
//
// Making a picture leaves the caller's draw state as it was. Links in a picture never act.
//
// When no render target can be made, the text is drawn directly from a kept layout instead (its links
// still, as in a picture), and making is tried twice each time and then again only every 30th use, or at
// once after a change of markup or a text_refresh.
#include "engine/layout.hpp"

#include <string>

struct text_object {
    std::string markup;
    int surface = -1;  // the picture's render target; -1 until it is first made
    bool dirty = false;
    int font = 0;
    double max_width = -1;  // -1: no limit

    // The engine's own bookkeeping.
    struct cache_state {
        formatted_text fallback;  // the layout drawn while no picture can be made
        int fallback_font = 0;
        bool has_fallback = false;
        int wait = 0;  // uses to let pass before trying to make a picture again
        bool making = false;
        bool destroyed = false;
    } cache;

    text_object() = default;
    text_object(const text_object&) = delete;
    text_object& operator=(const text_object&) = delete;
    text_object(text_object&& other) noexcept;
    text_object& operator=(text_object&& other) noexcept;
    ~text_object();  // frees the picture, as text_destroy does; needs the backend still installed
};

text_object text_create(std::string markup, int font, double max_width);
// Stores the three; the picture is made again on its next use (once, however many changes came before).
void text_set_text(text_object& text, std::string markup, int font, double max_width);
// The text's block (not the margin) aligned to (x, y): halign 0 left, 1 centre, 2 right; valign likewise.
void text_render(text_object& text, double x, double y, int halign, int valign);
int text_get_surface(text_object& text);  // -1 when none can be made
// Makes the picture afresh with this font and width (stored as neither) and returns it.
int text_refresh(text_object& text, int font, double max_width);
int text_width(text_object& text);  // of the picture, margins included
int text_height(text_object& text);
// A new sprite of the whole picture, owned by the caller; -1 when there is no picture.
int text_create_sprite(text_object& text, bool smooth, double xorigin, double yorigin);
void text_destroy(text_object& text);  // twice is harmless
