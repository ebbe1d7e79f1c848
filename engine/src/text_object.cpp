// Cached text pictures.
#include "engine/text_object.hpp"

#include "engine/render.hpp"
#include "platform/draw.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace {
// Empty border on each side of a picture; text_render takes it out again when it places the
// picture.
constexpr int margin = 5;
constexpr platform::colour clear_colour = 8421504;
constexpr int attempts = 2;             // target creations per making
constexpr int retry_interval = 30;      // uses between makings once one has failed
constexpr double largest_side = 16384;  // no renderer makes larger targets

// Making a picture lays out and draws; the caller's draw state is no business of that.
struct draw_state_scope {
    platform::draw_state saved = platform::state();
    ~draw_state_scope() { platform::state() = saved; }
};

// A block 100.2 wide gives 101 + 10 = 111, and an empty one still gives 10.
double picture_side(double block) { return std::ceil(std::max(block, 0.0)) + 2 * margin; }
// The size a picture too large to make would have, held to what an int holds.
int side_size(double side) {
    // Converting a double outside the range of int is undefined, hence the test before the cast.
    constexpr int most = std::numeric_limits<int>::max();
    return side < most ? static_cast<int>(side) : most;
}

void release_fallback(text_object& t) {
    text_format_destroy(t.cache.fallback);
    t.cache.has_fallback = false;
}

// Replaces the picture: frees the old one, lays out, draws into a new target. If no target can be
// had, the layout is kept as a fallback and -1 is returned.
int make_picture(text_object& t, int font, double max_width) {
    // The surface is already -1 by then, so a nested call gets no picture and does not start
    // another making.
    if (t.cache.making || t.cache.destroyed) return t.surface;  // a routine drawing this text while it is made
    t.cache.making = true;
    draw_state_scope keep;
    if (t.surface >= 0) platform::surface_free(t.surface);
    t.surface = -1;

    const std::string markup = t.markup;  // handlers run by the layout may change the object
    formatted_text ft = text_format(markup, font, max_width);
    const double w = picture_side(ft.width), h = picture_side(ft.height);
    int id = -1;
    // A block over the size limit skips the loop and goes straight to the fallback. A target that
    // cannot be selected is freed before the next try.
    for (int i = 0; i < attempts && id < 0 && w <= largest_side && h <= largest_side; ++i) {
        id = platform::surface_create(static_cast<int>(w), static_cast<int>(h));
        if (id >= 0 && !platform::surface_set_target(id)) {
            platform::surface_free(id);
            id = -1;
        }
    }
    if (id >= 0) {
        platform::draw_clear_alpha(clear_colour, 0);
        // The still drawing keeps hover colours out of the picture and fires no link while it is
        // made.
        engine::draw_formatted_still(margin, margin, ft, 0, 0, font);
        platform::surface_reset_target();
    }
    t.cache.making = false;

    // A routine may have destroyed the object meanwhile. Nobody would then own the new surface, so
    // it is freed here.
    if (t.cache.destroyed) {
        if (id >= 0) platform::surface_free(id);
        return -1;
    }
    if (id >= 0) {
        t.surface = id;
        release_fallback(t);
        t.cache.wait = 0;
        text_format_destroy(ft);
    } else {
        t.cache.fallback = std::move(ft);
        t.cache.fallback_font = font;
        t.cache.has_fallback = true;
        // The next 30 uses return -1 without trying, and the one after them makes the picture
        // again.
        t.cache.wait = retry_interval;
    }
    return t.surface;
}

double align_factor(int a) { return a == 1 ? 0.5 : a == 2 ? 1 : 0; }
}  // namespace

// The source gives up its surface, so that only one of the two objects frees it.
text_object::text_object(text_object&& other) noexcept
    : markup(std::move(other.markup)),
      surface(std::exchange(other.surface, -1)),
      dirty(other.dirty),
      font(other.font),
      max_width(other.max_width),
      cache(std::move(other.cache)) {
    other.cache.has_fallback = false;
}

text_object& text_object::operator=(text_object&& other) noexcept {
    // Without this test a self-assignment would free the surface it is about to keep.
    if (this != &other) {
        if (surface >= 0) platform::surface_free(surface);
        markup = std::move(other.markup);
        surface = std::exchange(other.surface, -1);
        dirty = other.dirty;
        font = other.font;
        max_width = other.max_width;
        cache = std::move(other.cache);
        other.cache.has_fallback = false;
    }
    return *this;
}

text_object::~text_object() {
    if (surface >= 0) platform::surface_free(surface);
}

text_object text_create(std::string markup, int font, double max_width) {
    text_object t;
    t.markup = std::move(markup);
    t.font = font;
    t.max_width = max_width;
    return t;
}

// Only marks the picture as out of date; the old surface lives until the next use remakes it.
void text_set_text(text_object& t, std::string markup, int font, double max_width) {
    t.markup = std::move(markup);
    t.font = font;
    t.max_width = max_width;
    t.dirty = true;
}

int text_get_surface(text_object& t) {
    if (t.cache.destroyed) return -1;
    if (t.dirty) {
        // Cleared before the making, so that a handler which changes the text meanwhile sets it
        // again and the next use remakes the picture. New text does not wait for the retry
        // interval.
        t.dirty = false;
        return make_picture(t, t.font, t.max_width);
    }
    if (!platform::surface_exists(t.surface)) {
        if (t.cache.wait > 0) {
            --t.cache.wait;
            return -1;
        }
        return make_picture(t, t.font, t.max_width);
    }
    return t.surface;
}

// Uses the given font and width for this making only: the stored ones and dirty stay as they are,
// so a later remaking goes back to them.
int text_refresh(text_object& t, int font, double max_width) { return make_picture(t, font, max_width); }

void text_render(text_object& t, double x, double y, int halign, int valign) {
    const int s = text_get_surface(t);
    if (s >= 0) {
        // Aligns the text block rather than its border. A picture 110 wide aligned right is drawn
        // at x - 110 + 5, which puts the right edge of the block at x.
        const double ax = align_factor(halign), ay = align_factor(valign);
        platform::draw_surface(s, x - platform::surface_width(s) * ax + margin * (2 * ax - 1),
                               y - platform::surface_height(s) * ay + margin * (2 * ay - 1));
    } else if (t.cache.has_fallback) {
        draw_state_scope keep;
        engine::draw_formatted_still(x, y, t.cache.fallback, halign, valign, t.cache.fallback_font);
    }
}

// Asking for the size is a use like any other: it may make the picture or count down the wait. The
// margin is included.
int text_width(text_object& t) {
    const int s = text_get_surface(t);
    if (s >= 0) return platform::surface_width(s);
    return t.cache.has_fallback ? side_size(picture_side(t.cache.fallback.width)) : 0;
}

int text_height(text_object& t) {
    const int s = text_get_surface(t);
    if (s >= 0) return platform::surface_height(s);
    return t.cache.has_fallback ? side_size(picture_side(t.cache.fallback.height)) : 0;
}

int text_create_sprite(text_object& t, bool smooth, double xorigin, double yorigin) {
    const int s = text_get_surface(t);
    if (s < 0) return -1;
    return platform::sprite_create_from_surface(s, 0, 0, platform::surface_width(s), platform::surface_height(s),
                                                smooth, xorigin, yorigin);
}

// Final: later uses return -1, even after a new text has been set.
void text_destroy(text_object& t) {
    if (t.surface >= 0) platform::surface_free(t.surface);
    t.surface = -1;
    t.markup.clear();
    release_fallback(t);
    t.cache.destroyed = true;
}
