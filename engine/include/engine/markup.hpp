#pragma once
// Markup: the tag builders, the argument readers, and the engine state (flags, keywords, constants and
// user tags) that changes how markup is read.
//
// A tag is "<<tag#" id "|" then each argument followed by "|", then ">>"; a line break is
// "<<line#" gap "|>>", the gap in pixels or "back". Positions count characters (code points) from 1.
//
//   engine state ...... ts_init, the flag setters, keywords, constants, user tags
//   builders .......... ts_image ... ts_glow, ts_line, ts_lineback
//   readers ........... ts_argument, ts_next
#include "platform/types.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// --- engine state -------------------------------------------------------------------------------------

struct ts_string_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using ts_constants_map = std::unordered_map<std::string, std::string, ts_string_hash, std::equal_to<>>;

struct usertag_record {
    std::string trigger;    // opens the tag; an empty trigger never matches
    double argument_count;  // 0 or more: exactly that many; negative: up to the end word
    std::string end_word;   // closes the tag
    int handler;            // routine id; gets the argument texts, returns the markup put in place
};

// 0 or 1. Read by the layout and the drawing; replaced by ts_init.
extern double ts_usertag_use;
extern double ts_j;                        // justify mode
extern double ts_ww;                       // word wrapping with hyphenation
extern double ts_hyph_dictionary;          // hyphenation at dictionary points (engine/hyphenation.hpp)
extern double ts_symb_effects;             // per-character drawing (shake, wave, draw routines)
extern std::vector<std::string> ts_flist;  // flat: keyword, replacement, keyword, replacement, ...
extern ts_constants_map ts_varmap;         // constant name -> value text
extern std::vector<usertag_record> ts_usertags;
// The fixed parts of the user-tag expansion budget (engine/layout.hpp). A fuzzer lowers them, so that each
// of its inputs stays cheap to lay out while every path is still reached.
struct usertag_budget_record {
    std::size_t expansions = 1000;
    std::size_t bytes = std::size_t{1} << 20;
    bool operator==(const usertag_budget_record&) const = default;
};
extern usertag_budget_record ts_usertag_budget;

// Flags to 0, the budget to its default, and fresh, empty registries in place of the old ones.
void ts_init();
void ts_justify(double flag);
void ts_effects(double flag);
void ts_wordwrapping(double flag);
// With word wrapping on: 1 splits words only where a loaded hyphenation dictionary allows, 0 (the default)
// wherever the line runs out.
void ts_hyphenation_dictionary(double flag);
void usertag_enable(double flag);
void usertag_budget(std::size_t expansions, std::size_t bytes);
void ts_add_keyword(std::string keyword, std::string replacement);
// The first pair with this keyword gets the new replacement; nothing when there is none.
void ts_replace_keyword(std::string_view keyword, std::string replacement);
void ts_constant(std::string name, double value);  // stores the value's decimal text
void usertag_add(std::string trigger, double argument_count, std::string end_word, int handler);

// --- builders -----------------------------------------------------------------------------------------
// Each returns the text of one tag and touches no state.

// Image types and the two special sizes of ts_image.
inline constexpr int img_scale = 0;      // scale keeping proportions
inline constexpr int img_fullscale = 1;  // scale each axis to the box
inline constexpr int img_partscale = 2;  // cover the box keeping proportions, cut the rest
inline constexpr int img_part = 3;       // the part at X, Y of size w x h, unscaled
inline constexpr int img_original = -2;  // the image's own size
inline constexpr int img_standart = -1;  // the text height of the current font

// Call order (image, w, h, type, X, Y); the markup holds image, type, w, h, X, Y.
std::string ts_image(double image, double w = -1, double h = -1, double type = 0, double x = 0, double y = 0);
std::string ts_halign(int value);  // 0, 1, 2 -> 0, 0.5, 1
std::string ts_valign(int value);
std::string ts_colour(double colour);
std::string ts_font(double newfont);
std::string ts_outline(double enabled, double colour = 0);  // the width is always 1
std::string ts_space(double pixels);
std::string ts_underline(double thickness = 0, double colour = -1);
// A routine given to ts_link or ts_drawscript: an id of any number type (47, 47.0), a name or a URL, or a
// value. A variant alone would take neither an int (narrowing) nor a long.
struct ts_routine_ref {
    platform::value v;
    ts_routine_ref(const platform::value& value) : v(value) {}
    template <class N>
    requires std::is_arithmetic_v<N> ts_routine_ref(N number) : v(static_cast<double>(number)) {}
    ts_routine_ref(std::string text) : v(std::move(text)) {}
    ts_routine_ref(std::string_view text) : v(std::string(text)) {}
    ts_routine_ref(const char* text) : v(std::string(text)) {}
};

// target: a routine id (number) or a URL; empty ends the link.
std::string ts_link(const ts_routine_ref& target = std::string(), double hover_colour = -1,
                    double press_colour = -1);
std::string ts_shadow(double enabled, double dx = 1, double dy = 1, double colour = 0, double alpha = 1);
std::string ts_shake(double amount = 0);
std::string ts_wave(double speed = 0, double amplitude = 0);
// routine: an id or a routine name (a name that names no routine gives -1). The slot is 15 + offset when
// that is not negative, else 15.
std::string ts_drawscript(const ts_routine_ref& routine = -1.0, std::optional<double> offset = std::nullopt);
std::string ts_glow(double colour = -1);
std::string ts_line(double delta_sep = 0);
std::string ts_lineback();

// Markup that draws exactly the characters of a text that is not ours (a note typed by the user, a title
// read from an import), never a tag. Every "<" is followed by an empty tag, so no tag, line break or
// user tag starting with "<" can open in it; the keywords and user-tag triggers registered now are split
// after their first character the same way (one of a single character cannot be split); a line feed
// ("\n" or "\r\n") becomes a line break. Ill-formed UTF-8 comes out as U+FFFD.
std::string ts_plain(std::string_view text);

// --- readers ------------------------------------------------------------------------------------------
// An empty end word counts as none.

// The characters of markup without its tags, as a screen reader should say them: a line break becomes a
// space (so does a no-break space), a soft hyphen goes, and runs of spaces are one. A "<" that opens no
// tag (one followed by a tag, as ts_plain writes it) stays.
std::string ts_spoken(std::string_view markup);

// The argument that starts at the position, replaced by a constant of that exact name; the end word
// itself when it stands at the position.
std::string ts_argument(std::string_view text, int position, std::string_view end_word = {});
// Where the next argument starts: after the next "|" or after the end word, or the length plus 1.
int ts_next(std::string_view text, int position, std::string_view end_word = {});

// --- numbers ------------------------------------------------------------------------------------------
namespace engine {
// Decimal text of a number: whole numbers with no fraction ("-1", "255"), others so that they read back.
std::string number_text(double v);
// A number read from markup: optional spaces and sign, then decimal digits with an optional fraction and
// exponent; what follows is ignored. Text that does not start like a number reads as 0. The magnitude is
// held to 1e9, so that sums over a whole text stay finite.
double read_number(std::string_view s);
// Like read_number, but only when the whole text is a number (spaces around allowed).
std::optional<double> read_exact_number(std::string_view s);
// A number as an int: truncated toward zero, held to +-2^28; NaN gives 0.
int to_int(double v);
bool is_whole(double v);  // a whole number in the range of to_int
}  // namespace engine
