// Engine state, tag builders, readers and number text.
//
//   state ..... globals, ts_init, setters, registries
//   numbers ... number_text, read_number, to_int
//   builders .. ts_image ... ts_lineback
//   readers ... ts_argument, ts_next
#include "engine/markup.hpp"

#include "decimal.hpp"
#include "engine/utf8.hpp"
#include "platform/routines.hpp"
#include "reader.hpp"

#include <charconv>
#include <cmath>
#include <utility>

// --- state --------------------------------------------------------------------------------------------

double ts_usertag_use = 0;
double ts_j = 0;
double ts_ww = 0;
double ts_hyph_dictionary = 0;
double ts_symb_effects = 0;
// Keywords and replacements alternate in one flat list: a keyword sits at an even index and its
// replacement right after it, so loops over it step by two.
std::vector<std::string> ts_flist;
ts_constants_map ts_varmap;
std::vector<usertag_record> ts_usertags;
usertag_budget_record ts_usertag_budget;

// Empties the registries as well as clearing the flags, so keywords, constants and user tags have
// to be registered after this call, not before.
void ts_init() {
    ts_usertag_use = ts_j = ts_ww = ts_hyph_dictionary = ts_symb_effects = 0;
    ts_usertag_budget = {};
    ts_flist = {};
    ts_varmap = {};
    ts_usertags = {};
}

void ts_justify(double flag) { ts_j = flag; }
void ts_effects(double flag) { ts_symb_effects = flag; }
void ts_wordwrapping(double flag) { ts_ww = flag; }
void ts_hyphenation_dictionary(double flag) { ts_hyph_dictionary = flag; }
void usertag_enable(double flag) { ts_usertag_use = flag; }
void usertag_budget(std::size_t expansions, std::size_t bytes) { ts_usertag_budget = {expansions, bytes}; }

// Both pushes belong together; a lone one would shift every later pair and turn replacements into
// keywords. Duplicates are not checked for.
void ts_add_keyword(std::string keyword, std::string replacement) {
    ts_flist.push_back(std::move(keyword));
    ts_flist.push_back(std::move(replacement));
}

// Changes the first pair whose keyword matches and stops, so a later duplicate keeps its old
// replacement. An unknown keyword changes nothing and is not added.
void ts_replace_keyword(std::string_view keyword, std::string replacement) {
    for (std::size_t i = 0; i + 1 < ts_flist.size(); i += 2) {
        if (ts_flist[i] == keyword) {
            ts_flist[i + 1] = std::move(replacement);
            return;
        }
    }
}

// Constants are kept as text, so a looked-up argument reads the same as one written in the markup:
// the value 3 is stored as "3".
void ts_constant(std::string name, double value) { ts_varmap[std::move(name)] = engine::number_text(value); }

void usertag_add(std::string trigger, double argument_count, std::string end_word, int handler) {
    ts_usertags.push_back({std::move(trigger), argument_count, std::move(end_word), handler});
}

// --- numbers ------------------------------------------------------------------------------------------

namespace engine {
namespace {
constexpr double number_limit = 1e9;
constexpr double int_limit = 268435456;  // 2^28

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses a number at s[i...]; sets *end to where it stopped. False when no number starts there.
bool parse_at(std::string_view s, std::size_t i, double& out, std::size_t& end) {
    bool negative = false;
    // The sign is consumed here, so the length found below does not include it and the end is
    // counted from the advanced i.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // from_chars would also take "inf" and "nan"; markup numbers are digits only.
    if (!(i < s.size() && (is_digit(s[i]) || (s[i] == '.' && i + 1 < s.size() && is_digit(s[i + 1])))))
        return false;
    const char* first = s.data() + i;
    const decimal::read_result r = decimal::read(first, s.data() + s.size());
    if (r.length == 0) return false;
    double v = r.value;
    if (r.out_of_range) {
        // Too large or too small to hold: tell them apart by the exponent's sign.
        std::string_view num(first, r.length);
        const std::size_t e = num.find_first_of("eE");
        // With the out-of-range flag set, 1e-400 becomes 0 and 1e400 becomes 1e9; digits with no
        // exponent also take the limit.
        v = (e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-') ? 0 : number_limit;
    }
    // Clamping before the sign goes back on keeps the range symmetric: -5e12 gives -1e9.
    if (v > number_limit) v = number_limit;
    out = negative ? -v : v;
    end = i + r.length;
    return true;
}
}  // namespace

// Infinities and NaN are written as 0, so the text is always something the number readers accept.
std::string number_text(double v) {
    char buf[64];
    if (!std::isfinite(v)) v = 0;
    // The bound keeps the cast to long long in range. Whole values get no decimal point, so 3.0
    // becomes "3" and negative zero becomes "0"; the rest goes to the decimal writer.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, p);
    }
    return decimal::write(v);
}

// Lenient reading: leading blanks are skipped, text after the number is ignored and no number
// gives 0, so " 12px" reads as 12. A caller cannot tell a real 0 from a failure.
double read_number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    double v = 0;
    std::size_t end = 0;
    return parse_at(s, i, v, end) ? v : 0;
}

// Strict counterpart of read_number: only blanks may surround the number. "12 " gives 12, while
// "12px" and empty text give no value.
std::optional<double> read_exact_number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    double v = 0;
    std::size_t end = 0;
    if (!parse_at(s, i, v, end)) return std::nullopt;
    while (end < s.size() && is_space(s[end])) ++end;
    if (end != s.size()) return std::nullopt;
    return v;
}

// Truncates toward zero, so -2.7 becomes -2, and clamps to 2^28 either way. NaN is tested first
// because it passes both range checks and casting it would be undefined.
int to_int(double v) {
    if (std::isnan(v)) return 0;
    if (v > int_limit) return static_cast<int>(int_limit);
    if (v < -int_limit) return -static_cast<int>(int_limit);
    return static_cast<int>(v);
}

// The limit itself is included, so a value accepted here goes through to_int unchanged.
bool is_whole(double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= int_limit; }

}  // namespace engine

// --- builders -----------------------------------------------------------------------------------------

namespace {
using engine::number_text;

// "<<tag#" id "|" then each argument and "|", then ">>".
std::string tag(int id, std::initializer_list<std::string> args) {
    // Each argument is closed by its own bar, the last one too: id 1 with "0.5" gives
    // "<<tag#1|0.5|>>". Arguments are not escaped, so a bar inside one would split it.
    std::string s = "<<tag#";
    s += std::to_string(id);
    s += '|';
    for (const auto& a : args) {
        s += a;
        s += '|';
    }
    s += ">>";
    return s;
}

// Anything that is not a double must hold a string, or std::get throws.
std::string value_text(const platform::value& v) {
    if (const auto* d = std::get_if<double>(&v)) return number_text(*d);
    return std::get<std::string>(v);
}
}  // namespace

// The markup order differs from the parameter order: type comes second, ahead of the width and
// height.
std::string ts_image(double image, double w, double h, double type, double x, double y) {
    return tag(0, {number_text(image), number_text(type), number_text(w), number_text(h), number_text(x),
                   number_text(y)});
}
// Steps of one become halves: 0, 1 and 2 are written as 0, 0.5 and 1.
std::string ts_halign(int value) { return tag(1, {number_text(value * 0.5)}); }
std::string ts_valign(int value) { return tag(2, {number_text(value * 0.5)}); }
std::string ts_colour(double colour) { return tag(3, {number_text(colour)}); }
std::string ts_font(double newfont) { return tag(4, {number_text(newfont)}); }
std::string ts_outline(double enabled, double colour) {
    return tag(5, {number_text(enabled), number_text(colour), "1"});
}
std::string ts_space(double pixels) { return tag(6, {number_text(pixels)}); }
std::string ts_underline(double thickness, double colour) {
    return tag(7, {number_text(thickness), number_text(colour)});
}
std::string ts_link(const ts_routine_ref& target, double hover_colour, double press_colour) {
    return tag(8, {value_text(target.v), number_text(hover_colour), number_text(press_colour)});
}
std::string ts_shadow(double enabled, double dx, double dy, double colour, double alpha) {
    return tag(9,
               {number_text(enabled), number_text(dx), number_text(dy), number_text(colour), number_text(alpha)});
}
std::string ts_shake(double amount) { return tag(10, {number_text(amount)}); }
std::string ts_wave(double speed, double amplitude) {
    return tag(11, {number_text(speed), number_text(amplitude)});
}

std::string ts_drawscript(const ts_routine_ref& routine_ref, std::optional<double> offset) {
    const platform::value& routine = routine_ref.v;
    double slot = 15;
    // An offset of -3 gives slot 12, but -20 would go below zero, so the default 15 stays.
    if (offset && 15 + *offset >= 0) slot = 15 + *offset;
    double id = -1;
    if (const auto* d = std::get_if<double>(&routine))
        id = *d;
    else
        id = platform::routine_find(std::get<std::string>(routine));
    // A routine given by name was resolved when the tag was built, so the markup carries a number
    // in either case.
    return tag(12, {number_text(slot), number_text(id)});
}

std::string ts_glow(double colour) { return tag(13, {number_text(colour)}); }
std::string ts_line(double delta_sep) { return "<<line#" + number_text(delta_sep) + "|>>"; }
std::string ts_lineback() { return "<<line#back|>>"; }

// Makes text show literally by putting an empty space tag after the first character of whatever
// would be read as markup, a keyword or a trigger. The registries are read now, so words
// registered later are not guarded against.
std::string ts_plain(std::string_view text) {
    const std::string clean = engine::utf8::valid(text) ? std::string(text) : engine::utf8::normalized(text);
    const std::string empty = ts_space(0);
    // What the registries would find in the text: the keywords and the user-tag triggers.
    std::vector<std::string_view> words;
    // A one-character word is left out because nothing can be inserted inside it to break it up.
    for (std::size_t i = 0; i + 1 < ts_flist.size(); i += 2)
        if (engine::utf8::length(ts_flist[i]) > 1) words.emplace_back(ts_flist[i]);
    for (const usertag_record& r : ts_usertags)
        if (engine::utf8::length(r.trigger) > 1) words.emplace_back(r.trigger);
    std::string out;
    out.reserve(clean.size() + clean.size() / 8);
    const std::string_view s(clean);
    for (std::size_t at = 0; at < s.size();) {
        // A "\r\n" pair counts as one line break; a lone "\r" is copied like other characters.
        if (s[at] == '\n' || (s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n')) {
            out += ts_line();
            at += s[at] == '\r' ? 2 : 1;
            continue;
        }
        const std::size_t next = engine::utf8::next(s, at);
        const std::string_view rest = s.substr(at);
        // "a<b" becomes "a<<<tag#6|0|>>b". Of three "<" in a row the first is text and the other
        // two open the tag, the same rule ts_spoken applies.
        bool split = s[at] == '<';
        for (const std::string_view w : words) split = split || rest.starts_with(w);
        out.append(s, at, next - at);
        if (split) out += empty;
        at = next;
    }
    return out;
}

// --- readers ------------------------------------------------------------------------------------------

std::string ts_spoken(std::string_view markup) {
    constexpr std::string_view no_break_space = "\xc2\xa0", soft_hyphen = "\xc2\xad";
    std::string out;
    out.reserve(markup.size());
    const auto space = [&out] {
        // Runs of spaces, line breaks and no-break spaces collapse into one, and none is written
        // at the start.
        if (!out.empty() && out.back() != ' ') out += ' ';
    };
    for (std::size_t at = 0; at < markup.size();) {
        const std::string_view rest = markup.substr(at);
        if (rest.starts_with("<<") && !rest.substr(2).starts_with("<")) {
            // A line tag separates words, so it leaves a space; other tags vanish and the text on
            // both sides joins.
            if (rest.starts_with("<<line#")) space();
            const std::size_t end = rest.find(">>");
            if (end == std::string_view::npos) break;  // a tag left open draws nothing after it
            at += end + 2;
        } else if (rest.starts_with(no_break_space) || rest[0] == ' ' || rest[0] == '\n') {
            space();
            at += rest[0] == ' ' || rest[0] == '\n' ? 1 : no_break_space.size();
        } else if (rest.starts_with(soft_hyphen)) {
            at += soft_hyphen.size();
        } else {
            // Copying single bytes keeps characters whole, since the two special sequences start
            // with a lead byte and cannot match in the middle of a character.
            out += rest[0];
            ++at;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

namespace {
// Positions count characters from 1; anything at or below 1 means the start of the text.
std::size_t byte_at(std::string_view text, int position) {
    return position <= 1 ? 0 : engine::utf8::offset(text, static_cast<std::size_t>(position - 1));
}
// Inverse of byte_at: counts the characters before the byte and adds one. In "é|x" the x is at
// byte 3 and position 3.
int position_of(std::string_view text, std::size_t byte) {
    return static_cast<int>(engine::utf8::length(text.substr(0, byte))) + 1;
}
}  // namespace

// The end word is tested before the constants, so it comes back as itself even when a constant has
// the same name.
std::string ts_argument(std::string_view text, int position, std::string_view end_word) {
    const std::size_t p = byte_at(text, position);
    if (engine::detail::end_word_at(text, p, end_word)) return std::string(end_word);
    return std::string(engine::detail::look_up(engine::detail::raw_argument(text, p), ts_varmap));
}

// Returns the position after the nearer of the next bar and the end word, so "ab|cd" from 1 gives
// 4. With neither left, the result is one past the last character.
int ts_next(std::string_view text, int position, std::string_view end_word) {
    const std::size_t p = byte_at(text, position);
    const std::size_t bar = text.find('|', p);
    // Searching for an empty end word would match at once at p, so it is treated as not found.
    const std::size_t word = end_word.empty() ? std::string_view::npos : text.find(end_word, p);
    // A missing word is npos, the largest value, so any bar found wins against it.
    if (bar != std::string_view::npos && bar <= word) return position_of(text, bar + 1);
    if (word != std::string_view::npos) return position_of(text, word + end_word.size());
    return static_cast<int>(engine::utf8::length(text)) + 1;
}
