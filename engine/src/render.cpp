// Drawing a formatted_text.
//
//   state ...... the drawing state of one call
//   tokens ..... tag records, images, string tokens
//   per char ... ts_advdraw
//   calls ...... text_format_draw, draw_text_special
#include "engine/render.hpp"

#include "engine/markup.hpp"
#include "engine/metrics.hpp"
#include "engine/utf8.hpp"
#include "platform/draw.hpp"
#include "platform/random.hpp"
#include "platform/routines.hpp"
#include "platform/runtime.hpp"

#include <cmath>

// ts_advdraw rewrites these three for each character before its routines run and reads them back
// when it draws, so a routine that assigns them moves or replaces the character. A routine that
// draws text of its own with effects on overwrites them too.
std::string ts_current_symb;
double ts_current_x = 0;
double ts_current_y = 0;

namespace {
constexpr platform::colour white = 16777215;
// Routines run from inside a drawing may draw text with routines of their own; past this depth they are
// no longer run, so that a routine that draws itself cannot recurse without end.
constexpr int routine_depth_limit = 16;
// How many draw() calls are in progress, nested ones included; depth_scope keeps it.
int drawing_depth = 0;

// The outermost drawing already counts as 1, so the sixteenth nested drawing still runs routines
// and the seventeenth draws its text without them.
bool routines_allowed() { return drawing_depth <= routine_depth_limit; }

// Text goes straight to the backend in the current draw state: the engine's "#" is a character like any
// other, as it is in the measurements.
void put_text(double x, double y, std::string_view s) {
    // The state is read anew on each call, so a colour, font or alpha set by a tag or by a
    // character routine applies from the next text on.
    const platform::draw_state& st = platform::state();
    platform::gfx().draw_text(x, y, s, {st.font, st.col, st.alpha, st.halign, st.valign});
}

// An image record may carry a scale of 0; the cropped part is then empty instead of infinite.
double safe_div(double a, double b) { return b == 0 ? 0 : a / b; }

// The layout only stores 0, 0.5 and 1; anything else goes to the nearest of them.
double snap_valign(double v) {
    // Written as a negation so that NaN, which fails every comparison, lands on 0. The borders
    // round upwards: 0.25 gives 0.5 and 0.75 gives 1.
    if (!(v >= 0.25)) return 0;
    return v < 0.75 ? 0.5 : 1;
}

// How many tokens after a tag id belong to it. draw_line and text_prepare step over a record by 1
// plus this, so it must agree with what tag() reads: a count too small would have a field taken
// for the next tag id. Id 9 has five fields, so the walk moves on by six. An unknown id counts as
// having none.
std::size_t field_count(int id) {
    switch (id) {
        case 0:
            return 8;
        case 3:
        case 4:
        case 6:
        case 10:
        case 13:
            return 1;
        case 7:
        case 11:
        case 12:
            return 2;
        case 5:
        case 8:
            return 3;
        case 9:
            return 5;
        default:
            return 0;
    }
}

// --- state --------------------------------------------------------------------------------------------

struct drawing {
    bool live_links = true;
    bool limited = false;
    // Characters still to be shown, used only when limited is set; an image costs one. It runs
    // down across all the lines of a drawing.
    double count = 0;
    int font = 0;

    bool outline = false;
    int outline_colour = 0;
    double outline_width = 0;
    double underline = 0;  // thickness; 0 is off
    // For this and the hover, press and shadow colours, -1 means that the current colour stays.
    int underline_colour = -1;
    enum class link_kind { none, routine, url } link = link_kind::none;
    double link_routine = -1;
    std::string link_url;
    int hover_colour = -1, press_colour = -1;
    bool shadow = false;
    int shadow_colour = 0;
    double shadow_alpha = 1, shadow_dx = 0, shadow_dy = 0;
    double shake = 0, wave_speed = 0, wave_amplitude = 0;
    ts_routine_slots slots;
    int glow = -1;

    // the current line
    const line_record* line = nullptr;
    // pen_x is the left edge of the next token. pen_y is the top, middle or bottom of the line, as
    // line_valign says. gap is the extra space put after each token of a justified line.
    double pen_x = 0, pen_y = 0, line_valign = 0, gap = 0;

    // Empty slots must be negative, since 0 passes the test for a routine to run. One drawing
    // serves all lines, so what a tag sets stays in force on the lines after it.
    drawing() { slots.fill(-1); }
    bool exhausted() const { return limited && count <= 0; }

    void draw_line(const line_record& rec, double x, double y, double width, double height, int valign);
    void tag(int id, const token_array& t, std::size_t at);
    void image(const token_array& t, std::size_t at);
    void string_token(std::string_view s);
    void act_on_link();
    void advdraw(double x, double y, std::string_view s) const {
        ts_advdraw(x, y, s, shake, wave_amplitude, wave_speed, slots);
    }
};

// A field of a tag record; a record cut short, or a text where a number belongs, reads as 0 or as the
// number the text holds.
double field(const token_array& t, std::size_t i) {
    if (i >= t.size()) return 0;
    if (const auto* d = std::get_if<double>(&t[i])) return *d;
    return engine::read_number(std::get<std::string>(t[i]));
}
int colour_field(const token_array& t, std::size_t i) { return engine::to_int(field(t, i)); }

// --- tokens -------------------------------------------------------------------------------------------

void drawing::draw_line(const line_record& rec, double x, double y, double width, double height, int valign) {
    line = &rec;
    double line_y = y + rec.top;
    if (valign == 1) line_y -= height / 2;
    if (valign == 2) line_y -= height;
    pen_x = x + (width - rec.line_width) * rec.halign;
    line_valign = snap_valign(rec.valign);
    platform::draw_set_valign(line_valign == 0 ? 0 : line_valign == 1 ? 2 : 1);
    // Tokens hang from this point by the same factor, so texts and images of different heights
    // share a top, middle or bottom.
    pen_y = line_y + rec.line_height * line_valign;
    gap = rec.justify == 1 && ts_j != 0 && rec.elements >= 2 ? (width - rec.line_width) / (rec.elements - 1) : 0;

    const token_array& t = rec.tokens;
    for (std::size_t i = 0; i < t.size();) {
        // A number at this position opens a tag record and a string is text to draw. Only tags are
        // stopped here when the count has run out; string_token cuts its own text.
        if (const auto* d = std::get_if<double>(&t[i])) {
            if (exhausted()) return;  // the rest of the line stays hidden
            // A number that is not whole becomes -1, which no tag has, and is skipped alone.
            const int id = engine::is_whole(*d) ? static_cast<int>(*d) : -1;
            if (id == 0 && limited && count < 1) {
                count = 0;  // a fraction of a character does not show an image
                return;
            }
            tag(id, t, i + 1);
            i += 1 + field_count(id);
        } else {
            const std::string& s = std::get<std::string>(t[i]);
            if (!s.empty()) string_token(s);
            ++i;
        }
    }
}

// at is the index of the first field, just after the id. Colour and font go straight into the
// platform's draw state, where string_token finds them; the rest stays in this object until the
// strings and images use it.
void drawing::tag(int id, const token_array& t, std::size_t at) {
    switch (id) {
        case 0:
            image(t, at);
            break;
        case 3:
            platform::draw_set_colour(colour_field(t, at));
            break;
        case 4:
            // Remembered as well as set, because draw() sets the last font again when it ends.
            font = engine::to_int(field(t, at));
            platform::draw_set_font(font);
            break;
        case 5:
            outline = field(t, at) != 0;
            outline_colour = colour_field(t, at + 1);
            outline_width = field(t, at + 2);
            break;
        case 6:
            pen_x += field(t, at);
            break;
        case 7:
            underline = field(t, at);
            underline_colour = colour_field(t, at + 1);
            break;
        case 8: {
            std::string target;
            if (at < t.size()) {
                if (const auto* s = std::get_if<std::string>(&t[at]))
                    target = *s;
                else
                    target = engine::number_text(std::get<double>(t[at]));
            }
            hover_colour = colour_field(t, at + 1);
            press_colour = colour_field(t, at + 2);
            link_url.clear();
            // An empty target ends the link. Otherwise the target is a routine only if its number
            // prints back as the same text: "12" is routine 12, while "012" is treated as a URL.
            if (target.empty()) {
                link = link_kind::none;
            } else if (auto n = engine::read_exact_number(target); n && engine::number_text(*n) == target) {
                link = link_kind::routine;
                link_routine = *n;
            } else {
                link = link_kind::url;
                link_url = std::move(target);
            }
            break;
        }
        case 9:
            shadow = field(t, at) != 0;
            shadow_colour = colour_field(t, at + 1);
            shadow_alpha = field(t, at + 2);
            shadow_dx = field(t, at + 3);
            shadow_dy = field(t, at + 4);
            break;
        case 10:
            shake = field(t, at);
            break;
        case 11:
            wave_speed = field(t, at);
            wave_amplitude = field(t, at + 1);
            break;
        case 12: {
            const double slot = field(t, at), routine = field(t, at + 1);
            // The slot number comes from the tokens, so it is checked before it indexes the array.
            // A routine number that is not whole empties the slot.
            if (engine::is_whole(slot) && slot >= 0 && slot <= 30)
                slots[static_cast<std::size_t>(slot)] = engine::is_whole(routine) ? static_cast<int>(routine) : -1;
            break;
        }
        case 13:
            glow = colour_field(t, at);
            break;
        default:
            break;
    }
}

// With a limit set, draw_line has made sure that at least one character is left to pay for the
// image.
void drawing::image(const token_array& t, std::size_t at) {
    if (limited) count -= 1;
    const int sprite = engine::to_int(field(t, at));
    const double mode = field(t, at + 1), w = field(t, at + 2), h = field(t, at + 3);
    const double px = field(t, at + 4), py = field(t, at + 5), xscale = field(t, at + 6),
                 yscale = field(t, at + 7);
    // Lifts the image by its share of the height, as string_token does for text: at middle
    // alignment an image 32 high starts 16 above the pen.
    const double x = pen_x, y = pen_y - line_valign * h;
    if (mode == 0) {
        platform::draw_sprite_ext(sprite, -1, x, y, xscale, yscale, white, 1);
    } else if (mode == 1) {
        // Cuts a w by h box from the centre of the scaled sprite. A box 32 wide at scale 2 needs
        // 16 sprite pixels; from a sprite 64 wide they start at (64 - 16) / 2 = 24.
        const double pw = safe_div(w, xscale), ph = safe_div(h, yscale);
        const double left = (platform::sprite_width(sprite) - pw) / 2;
        const double top = (platform::sprite_height(sprite) - ph) / 2;
        platform::draw_sprite_part_ext(sprite, -1, left, top, pw, ph, x, y, xscale, yscale, white, 1);
    } else if (mode == 2) {
        platform::draw_sprite_part_ext(sprite, -1, px, py, w, h, x, y, 1, 1, white, platform::draw_get_alpha());
    }
    // The pen moves by the width in the record, not by that of the sprite, and does so even for a
    // mode that draws nothing.
    pen_x += w + gap;
}

// Cuts the text to the count, measures it, then paints from back to front: glow, outline, shadow,
// text, underline. The current colour lives in the platform's state, so each layer saves it and
// puts it back for the next one.
void drawing::string_token(std::string_view s) {
    if (limited) {
        const double length = static_cast<double>(engine::utf8::length(s));
        // With 3.7 left and 5 characters, 3 are shown and the count drops to 0. With 5.5 left all
        // 5 are shown and 0.5 remains, too little for another character.
        if (length >= count) {
            const auto shown = count <= 0 ? std::size_t{0} : static_cast<std::size_t>(std::floor(count));
            // Turns the number of characters into bytes, so that the cut never splits a UTF-8
            // sequence.
            s = s.substr(0, engine::utf8::offset(s, shown));
            count = 0;
        } else {
            count -= length;
        }
        if (s.empty()) return;  // nothing of it shows, so nothing of it answers the pointer either
    }
    engine::font_metrics& fm = engine::metrics(platform::draw_get_font());
    const double tw = fm.width(s), th = fm.line_height();
    const double x0 = pen_x, y0 = pen_y - th * line_valign, x1 = x0 + tw, y1 = y0 + th;
    // Only the drawn text is rounded to whole pixels. The box and pen_x keep their fractions, so
    // rounding errors do not add up along the line.
    const double dx = std::round(pen_x), dy = std::round(pen_y);

    if (glow >= 0) {
        const platform::colour c = platform::draw_get_colour();
        platform::draw_set_colour(glow);
        platform::draw_rectangle(x0, y0, x1, y1);
        platform::draw_set_colour(c);
    }
    if (outline) {
        const platform::colour c = platform::draw_get_colour();
        // Four copies, one to each side. Each goes through ts_advdraw, so with effects on the
        // character routines run for every copy: six times per character when there is a shadow
        // too.
        platform::draw_set_colour(outline_colour);
        advdraw(dx + outline_width, dy, s);
        advdraw(dx - outline_width, dy, s);
        advdraw(dx, dy + outline_width, s);
        advdraw(dx, dy - outline_width, s);
        platform::draw_set_colour(c);
    }
    // Taken before the pointer test, so that a hover or press colour covers the shadow, text and
    // underline of this token and is undone at the end.
    const platform::colour link_colour = platform::draw_get_colour();
    if (link != link_kind::none && live_links && platform::has_runtime()) {
        const platform::runtime& r = platform::rt();
        const double mx = r.pointer_x(), my = r.pointer_y();
        if (mx >= x0 && mx <= x1 && my >= y0 && my <= y1) {
            if (hover_colour != -1) platform::draw_set_colour(hover_colour);
            // Set after the hover colour and so wins over it while the button is down.
            if (r.pointer_held() && press_colour != -1) platform::draw_set_colour(press_colour);
            // The routine runs at once, in the middle of the drawing, and may change or release
            // the very text being drawn.
            if (r.pointer_released()) act_on_link();
        }
    }
    if (shadow) {
        const platform::colour c = platform::draw_get_colour();
        const double a = platform::draw_get_alpha();
        // A shadow colour or alpha of -1 keeps the current one, which may already be the hover or
        // press colour of a link.
        if (shadow_colour != -1) platform::draw_set_colour(shadow_colour);
        if (shadow_alpha != -1) platform::draw_set_alpha(shadow_alpha);
        advdraw(dx + shadow_dx, dy + shadow_dy, s);
        platform::draw_set_colour(c);
        platform::draw_set_alpha(a);
    }
    advdraw(dx, dy, s);
    if (underline != 0) {
        const platform::colour c = platform::draw_get_colour();
        if (underline_colour != -1) platform::draw_set_colour(underline_colour);
        platform::draw_line_width(x0, y1, x1, y1, underline);
        platform::draw_set_colour(c);
    }
    if (link != link_kind::none) platform::draw_set_colour(link_colour);
    pen_x += tw + gap;
}

// A number that names no routine does nothing, as running an unknown routine does; it is never taken
// for a URL.
void drawing::act_on_link() {
    // The depth limit holds back URLs as well as routines.
    if (!routines_allowed()) return;
    if (link == link_kind::url) {
        platform::gfx().open_url(link_url);
    } else if (link == link_kind::routine && engine::is_whole(link_routine)) {
        platform::routine_run(static_cast<int>(link_routine));
    }
}

// Being a destructor's work, the count also drops when an exception leaves the drawing. A copy
// would lower it once too often, hence no copies.
struct depth_scope {
    depth_scope() { ++drawing_depth; }
    ~depth_scope() { --drawing_depth; }
    depth_scope(const depth_scope&) = delete;
    depth_scope& operator=(const depth_scope&) = delete;
};

// Shared by the live and the still drawing. Returns true when a limit was given and some of it was
// left over: 10 characters with a count of 12 give true, with a count of 10 false.
bool draw(double x, double y, const formatted_text& text, int halign, int valign, int font, double count,
          bool live_links) {
    depth_scope depth;
    // Our own reference to the lines: a routine run by a link may release the text while it is drawn.
    const std::shared_ptr<const std::vector<line_record>> lines = text.lines;
    // Copied for the same reason as the lines: releasing the text sets both to 0.
    const double width = text.width, height = text.height;
    const platform::colour start_colour = platform::draw_get_colour();

    drawing d;
    d.live_links = live_links;
    // A count of -1 or NaN shows everything; any other negative count shows nothing.
    d.limited = count != -1 && !std::isnan(count);
    d.count = count;
    d.font = font;
    // Places the whole block; draw_line then aligns each line within it.
    if (halign == 1) x -= width / 2;
    if (halign == 2) x -= width;
    platform::draw_set_font(font);
    platform::draw_set_valign(0);
    platform::draw_set_halign(0);

    if (lines) {
        for (const line_record& rec : *lines) {
            if (rec.is_terminator()) {
                platform::draw_set_valign(0);
                continue;
            }
            d.draw_line(rec, x, y, width, height, valign);
        }
    }

    // Only the colour returns to what the caller had. The font stays at the last one a tag set and
    // the alignment at 0, so a caller that minds must save the state itself.
    platform::draw_set_colour(start_colour);
    platform::draw_set_font(d.font);
    platform::draw_set_halign(0);
    platform::draw_set_valign(0);
    return d.limited && d.count > 0;
}
}  // namespace

// --- per char -----------------------------------------------------------------------------------------

void ts_advdraw(double x, double y, std::string_view text, double shake, double wave_amplitude, double wave_speed,
                const ts_routine_slots& slots) {
    // With effects off the string goes out in one piece, and shake, wave and slots are ignored.
    if (ts_symb_effects == 0) {
        put_text(x, y, text);
        return;
    }
    const bool run = routines_allowed();
    const int jitter = engine::to_int(shake);
    // One clock reading for the whole string, so its characters are all on the same wave.
    const double t = wave_speed != 0 ? platform::gfx().now_ms() : 0;
    auto run_slot = [&](std::size_t k) -> platform::value {
        return platform::routine_run(slots[k], {ts_current_x, ts_current_y, ts_current_symb});
    };
    double advance = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t next = engine::utf8::next(text, i);
        ts_current_symb.assign(text.substr(i, next - i));
        // Malformed bytes are shown as U+FFFD, so routines and backend receive well-formed text.
        if (!engine::utf8::valid(ts_current_symb)) ts_current_symb = "\xEF\xBF\xBD";
        i = next;
        ts_current_x = x + advance;
        ts_current_y = y;
        // The clock is in milliseconds, so speed 2 turns the wave by 2 radians a second, and a
        // character 100 further right is 1.4 radians ahead. Computed before the shake, which
        // therefore does not disturb it.
        if (wave_speed != 0)
            ts_current_y += std::cos(t * 0.001 * wave_speed + ts_current_x * 0.007 * wave_speed) * wave_amplitude;
        if (jitter != 0) {
            ts_current_x += platform::irandom_range(-jitter, jitter);
            ts_current_y += platform::irandom_range(-jitter, jitter);
        }
        // Slots below 15 run before the character is drawn, slot 15 draws it in place of the
        // engine, and those from 16 on run after it.
        for (std::size_t k = 0; k < 15; ++k)
            if (run && slots[k] >= 0) run_slot(k);
        double r = 0;
        if (run && slots[15] >= 0) {
            const platform::value v = run_slot(15);
            // What slot 15 returns is the distance to the next character. An infinite or NaN
            // result would misplace the rest of the string, so it is dropped.
            if (const auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) r = *d;
        } else {
            put_text(ts_current_x, ts_current_y, ts_current_symb);
        }
        for (std::size_t k = 16; k < slots.size(); ++k)
            if (run && slots[k] >= 0) run_slot(k);
        // With no result or 0 the measured width counts. Shake and wave never enter the advance.
        advance += r != 0 ? r : engine::metrics(platform::draw_get_font()).width(ts_current_symb);
    }
}

// --- calls --------------------------------------------------------------------------------------------

bool text_format_draw(double x, double y, const formatted_text& text, int halign, int valign, int font,
                      double count) {
    return draw(x, y, text, halign, valign, font, count, true);
}

// Shows the whole text and ignores the pointer: no link colours, no link actions.
bool engine::draw_formatted_still(double x, double y, const formatted_text& text, int halign, int valign,
                                  int font) {
    return draw(x, y, text, halign, valign, font, -1, false);
}

// Drops this object's reference only; a drawing in progress holds its own. A second call does no
// harm.
void text_format_destroy(formatted_text& text) {
    text.lines.reset();
    text.width = text.height = 0;
}

// Lays the markup out anew on each call; text that is drawn often is cheaper laid out once and
// drawn with text_format_draw.
bool draw_text_special(double x, double y, std::string_view markup, int halign, int valign, int font,
                       double max_width, double count) {
    formatted_text text = text_format(markup, font, max_width);
    const bool result = text_format_draw(x, y, text, halign, valign, font, count);
    text_format_destroy(text);
    return result;
}

// Walks the tokens as draw_line does, but follows only the font. It stops at the first string the
// backend reports as not ready, so later strings are not asked for in that call. Text without
// strings is ready.
bool text_prepare(std::string_view markup, int font, double max_width) {
    const platform::draw_state saved = platform::state();  // the layout leaves its last font set
    formatted_text text = text_format(markup, font, max_width);
    bool ready = true;
    for (std::size_t l = 0; ready && l < text.line_count(); ++l) {
        const token_array& t = text.line(l).tokens;
        for (std::size_t i = 0; ready && i < t.size();) {
            if (const auto* d = std::get_if<double>(&t[i])) {
                const int id = engine::is_whole(*d) ? static_cast<int>(*d) : -1;
                if (id == 4) font = engine::to_int(field(t, i + 1));
                i += 1 + field_count(id);
            } else {
                if (const std::string& s = std::get<std::string>(t[i]); !s.empty())
                    ready = platform::gfx().prepare_text(font, s);
                ++i;
            }
        }
    }
    text_format_destroy(text);
    platform::state() = saved;
    return ready;
}

bool draw_text_special_custom(double x, double y, std::string_view markup, int halign, int valign, int font,
                              double max_width, double count) {
    return draw_text_special(x, y, markup, halign, valign, font, max_width, count);
}
