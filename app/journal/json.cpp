// Strict JSON (RFC 8259), read by recursive descent with a depth limit, so that no file can exhaust the
// stack; positions are kept per value for the import's messages.
#include "journal/json.hpp"

#include "engine/utf8.hpp"

#include <cstdio>
#include <cstdlib>

namespace tarot::journal::json {

// Searches linearly and returns a pointer into fields, which holds only until fields changes. A
// value without the key gives nullptr, while a key whose value is JSON null gives a pointer to a
// value of kind null.
const value* value::field(std::string_view name) const {
    for (const auto& [key, v] : fields)
        if (key == name) return &v;
    return nullptr;
}

namespace {

constexpr int depth_limit = 64;

// One pass over the text with one character of lookahead. p_, line_ and column_ move together
// through advance_to, so a failure at any point can report where the reader stands. The first
// fault throws, and no partial value comes back.
class reader {
public:
    explicit reader(std::string_view text) : s_(text) {}

    // The whole text is checked as UTF-8 before parsing, so the methods below can step through it
    // character by character without testing for broken sequences.
    value document() {
        if (!engine::utf8::valid(s_)) {
            // Where the first ill-formed byte is: the text before it is valid and counts as usual.
            std::size_t at = 0;
            while (at < s_.size() && engine::utf8::decode_at(s_, at).valid) at = engine::utf8::next(s_, at);
            // Moves the position first, because fail reports the current line and column.
            advance_to(at);
            fail("the file is not UTF-8 text");
        }
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") advance_to(3);  // a byte-order mark
        space();
        value v = read(0);
        space();
        if (p_ < s_.size()) fail("unexpected text after the end of the JSON value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw error{line_, column_, what}; }

    // Goes forward by whole characters, so a column counts characters and not bytes: over "é" and
    // a line feed, p_ goes 0, 2, 3 while the position goes from 1:1 to 1:2 and then 2:1. A target
    // inside a character is overshot to that character's end.
    void advance_to(std::size_t to) {
        while (p_ < to) {
            if (s_[p_] == '\n') {
                ++line_;
                column_ = 1;
                ++p_;
            } else {
                p_ = engine::utf8::next(s_, p_);
                ++column_;
            }
        }
    }
    void step() { advance_to(p_ + 1); }
    bool at_end() const { return p_ >= s_.size(); }
    // Gives '\0' at the end, which matches no token, so callers can compare without a bounds
    // check. Where the message differs, at_end() tells the end from a real zero byte.
    char peek() const { return at_end() ? '\0' : s_[p_]; }

    void space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) step();
    }

    void expect(char c, const char* what) {
        if (peek() != c) fail(std::string("expected ") + what + (at_end() ? " before the end of the file" : ""));
        step();
    }

    // Chooses the kind by the first character and leaves the position just after the value. It
    // skips no white space itself; callers call space() before and after. The outermost value has
    // depth 0, so depth 64 is still read and depth 65 fails.
    value read(int depth) {
        if (depth > depth_limit) fail("nested more than 64 deep");
        value v;
        // Taken before anything is consumed, so the value's position is that of its first
        // character.
        v.line = line_;
        v.column = column_;
        switch (peek()) {
            case '{':
                read_object(v, depth);
                break;
            case '[':
                read_array(v, depth);
                break;
            case '"':
                v.type = value::kind::string;
                v.text = read_string();
                break;
            case 't':
            case 'f':
            case 'n':
                read_word(v);
                break;
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                    v.type = value::kind::number;
                    v.number = read_number();
                    break;
                }
                fail(at_end() ? "the file ends where a value should be" : "expected a value");
        }
        return v;
    }

    void read_object(value& v, int depth) {
        v.type = value::kind::object;
        step();
        space();
        // The empty object is settled here, because the loop demands a key each time round. That
        // is also why {"a":1,} fails: after the comma a quote must follow.
        if (peek() == '}') return step();
        for (;;) {
            space();
            if (peek() != '"') fail("expected a key in double quotes");
            // Kept because read_string moves past the key, and a duplicate is reported at its
            // opening quote.
            const int key_line = line_, key_column = column_;
            std::string key = read_string();
            if (v.field(key)) throw error{key_line, key_column, "the key \"" + key + "\" is given twice"};
            space();
            expect(':', "':' after the key");
            space();
            v.fields.emplace_back(std::move(key), read(depth + 1));
            space();
            if (peek() == ',') {
                step();
                continue;
            }
            expect('}', "',' or '}'");
            return;
        }
    }

    void read_array(value& v, int depth) {
        v.type = value::kind::array;
        step();
        space();
        // Only an empty array may close here. After a comma the loop reads a value at once, so
        // [1,] fails at the bracket with "expected a value".
        if (peek() == ']') return step();
        for (;;) {
            space();
            v.items.push_back(read(depth + 1));
            space();
            if (peek() == ',') {
                step();
                continue;
            }
            expect(']', "',' or ']'");
            return;
        }
    }

    void read_word(value& v) {
        struct word {
            std::string_view text;
            value::kind type;
            bool boolean;
        };
        static constexpr word words[] = {{"true", value::kind::boolean, true},
                                         {"false", value::kind::boolean, false},
                                         {"null", value::kind::null, false}};
        // Matches a prefix only: in "nullx" the word null is taken and the x is left for the
        // caller, which finds neither a separator nor the end and fails.
        for (const word& w : words)
            if (s_.substr(p_).starts_with(w.text)) {
                v.type = w.type;
                v.boolean = w.boolean;
                advance_to(p_ + w.text.size());
                return;
            }
        fail("expected a value");
    }

    // Walks the JSON number grammar first and converts afterwards, so forms that strtod alone
    // would take, such as hex or "inf", never reach it.
    double read_number() {
        const std::size_t start = p_;
        const auto digits = [&] {
            const std::size_t from = p_;
            while (peek() >= '0' && peek() <= '9') step();
            return p_ > from;
        };
        if (peek() == '-') step();
        // A leading zero stands alone: "01" is read as 0, and the remaining 1 then fails in the
        // caller as unexpected text.
        if (peek() == '0')
            step();
        else if (!digits())
            fail("expected digits");
        if (peek() == '.') {
            step();
            if (!digits()) fail("expected digits after the decimal point");
        }
        if (peek() == 'e' || peek() == 'E') {
            step();
            if (peek() == '+' || peek() == '-') step();
            if (!digits()) fail("expected digits in the exponent");
        }
        // The copy gives strtod the terminating zero that a string_view does not promise.
        return std::strtod(std::string(s_.substr(start, p_ - start)).c_str(), nullptr);
    }

    // Reads exactly four digits of either case, most significant first: 00e9 goes 0, 0, 14, then
    // 14 * 16 + 9 = 233.
    unsigned hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) fail("expected four hex digits after \\u");
            v = v * 16 + static_cast<unsigned>(d);
            step();
        }
        return v;
    }

    std::string read_string() {
        step();  // the opening quote
        std::string out;
        for (;;) {
            if (at_end()) fail("the file ends inside a string");
            const char c = peek();
            if (c == '"') {
                step();
                return out;
            }
            // The cast matters where char is signed: bytes of non-ASCII characters would be
            // negative and pass for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("a control character inside a string (write it as \\n, \\t or \\u)");
            if (c != '\\') {
                // Copies a whole character at a time, so a multi-byte sequence is never split and
                // counts as one column.
                const std::size_t next = engine::utf8::next(s_, p_);
                out.append(s_, p_, next - p_);
                advance_to(next);
                continue;
            }
            step();
            const char e = peek();
            step();
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        if (peek() != '\\') fail("a lone surrogate in \\u escapes");
                        step();
                        if (peek() != 'u') fail("a lone surrogate in \\u escapes");
                        step();
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("a lone surrogate in \\u escapes");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        fail("a lone surrogate in \\u escapes");
                    }
                    engine::utf8::append(out, cp);
                    break;
                }
                default:
                    fail("an unknown escape in a string");
            }
        }
    }

    std::string_view s_;
    std::size_t p_ = 0;
    int line_ = 1, column_ = 1;
};

}  // namespace

value parse(std::string_view text) { return reader(text).document(); }

void put_string(std::string& out, std::string_view text) {
    // Valid text leaves this empty and is read in place without a copy. It must live as long as s,
    // which may view it.
    const std::string clean = engine::utf8::valid(text) ? std::string() : engine::utf8::normalized(text);
    const std::string_view s = clean.empty() ? text : std::string_view(clean);
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace tarot::journal::json
