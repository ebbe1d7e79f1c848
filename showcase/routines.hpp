#pragma once
// The routines that the examples' markup names by id: user-tag handlers, draw routines and a link routine.
// Markup calls them with whatever arguments it holds, so each checks what it gets and never fails.
namespace showcase {

constexpr int scr_insert_images = 0;       // user tag: an image of each argument's sprite
constexpr int scr_test_drawscript = 1;     // slot 15: draws the character in colours that shift
constexpr int scr_test_effect_sup = 2;     // before drawing: raises the character by 0.3 of its height
constexpr int scr_test_message = 47;       // link: the modal message "TEST MESSAGE"
constexpr int scr_insert_images_big = 48;  // user tag: the images at their own size, on a line of their own
constexpr int scr_insert_link = 49;        // user tag: opens a dark green underlined link to a routine by name
constexpr int scr_endlink = 50;            // user tag: closes it

// Registers the seven under their ids and names.
void add_routines();

}  // namespace showcase
