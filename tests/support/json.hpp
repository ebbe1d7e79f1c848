/*
 * Turns JSON text into a tree of values by recursive descent. parse() makes a reader for one text;
 * its document() reads a single value through any(), which calls itself for the members of objects
 * and arrays, and then insists that only white space is left. All the reading steps share one
 * position that only moves forward, and the first error throws with that position. The finished
 * tree owns its strings, so it may outlive the text, while the reader only views it.
 */
#pragma once
// A small JSON reader for tests that check the scene dump: objects, arrays, strings (with \uXXXX below
// 0x80 and the simple escapes), numbers, true, false and null. Throws std::runtime_error on bad input.
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace test_json {

// Declared ahead because the containers name it before it is complete; the shared pointers in
// value make that possible.
struct value;
using object = std::map<std::string, value>;
using array = std::vector<value>;

// Copies are cheap but share their arrays and objects. The accessors do not convert: asking for
// the wrong type throws std::bad_variant_access, which is not a std::runtime_error.
struct value {
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<array>, std::shared_ptr<object>> v;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
    double num() const { return std::get<double>(v); }
    const std::string& str() const { return std::get<std::string>(v); }
    const array& arr() const { return *std::get<std::shared_ptr<array>>(v); }
    const object& obj() const { return *std::get<std::shared_ptr<object>>(v); }
    const value& operator[](const std::string& key) const {
        const auto& o = obj();
        auto it = o.find(key);
        // Unlike std::map's own operator[], a missing key throws and adds nothing.
        if (it == o.end()) throw std::runtime_error("no key " + key);
        return it->second;
    }
    // An index past the end throws std::out_of_range.
    const value& operator[](std::size_t i) const { return arr().at(i); }
};

class reader {
public:
    explicit reader(std::string_view text) : s_(text) {}
    value document() {
        value v = any();
        space();
        // For "1 2" the value ends at 1, the space is skipped and this fails at position 2.
        if (i_ != s_.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& why) {
        throw std::runtime_error("json at " + std::to_string(i_) + ": " + why);
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
    }
    // Skips white space even when the character then does not match, so callers can try one
    // character after another.
    bool eat(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    void expect(char c) {
        if (!eat(c)) fail(std::string("expected ") + c);
    }
    // Does not look at what follows the word: "nullx" reads as null, and the stray x fails at the
    // next step.
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            // The cast keeps UTF-8 bytes from counting as negative where char is signed; they pass
            // through unchanged.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) fail("cut escape");
            c = s_[i_++];
            switch (c) {
                case '"': case '\\': case '/': out += c; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (i_ + 4 > s_.size()) fail("cut \\u");
                    const long code = std::strtol(std::string(s_.substr(i_, 4)).c_str(), nullptr, 16);
                    if (code >= 0x80) fail("\\u beyond ASCII is not read here");
                    out += static_cast<char>(code);
                    i_ += 4;
                    break;
                }
                default: fail("bad escape");
            }
        }
        // The loop also ends when the text runs out, and then this throws for the missing quote.
        expect('"');
        return out;
    }
    value any() {
        space();
        if (i_ >= s_.size()) fail("no value");
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            auto o = std::make_shared<object>();
            // The empty object is settled here, so after a comma another key is required and
            // {"a":1,} fails. If a key comes twice, the later value replaces the earlier one.
            if (!eat('}')) {
                do {
                    space();
                    std::string k = string();
                    expect(':');
                    (*o)[k] = any();
                } while (eat(','));
                expect('}');
            }
            return {o};
        }
        if (c == '[') {
            ++i_;
            auto a = std::make_shared<array>();
            if (!eat(']')) {
                do a->push_back(any());
                while (eat(','));
                expect(']');
            }
            return {a};
        }
        if (c == '"') return {string()};
        if (word("null")) return {nullptr};
        if (word("true")) return {true};
        if (word("false")) return {false};
        const char* start = s_.data() + i_;
        char* end = nullptr;
        // strtod needs a terminating zero, which a string_view does not promise. Copying at most
        // 64 characters avoids copying the whole rest of the text for each number.
        const std::string tail(start, std::min<std::size_t>(s_.size() - i_, 64));
        const double d = std::strtod(tail.c_str(), &end);
        if (end == tail.c_str()) fail("bad value");
        i_ += static_cast<std::size_t>(end - tail.c_str());
        return {d};
    }
    std::string_view s_;
    std::size_t i_ = 0;
};

inline value parse(std::string_view text) { return reader(text).document(); }

}  // namespace test_json
