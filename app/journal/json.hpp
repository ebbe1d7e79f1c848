#pragma once
// A strict JSON reader that remembers where each value stood, so that a problem can be named by its place
// in the file, and the writing of JSON strings.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarot::journal::json {

struct value {
    enum class kind { null, boolean, number, string, array, object };
    kind type = kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<value> items;                           // an array's
    std::vector<std::pair<std::string, value>> fields;  // an object's, in file order, no key twice
    int line = 1, column = 1;                           // where it starts; columns count characters

    const value* field(std::string_view name) const;  // nullptr when absent
};

// The whole text as one value. Throws json::error with the line and column of the first problem: not
// UTF-8, not JSON, nested deeper than 64, a key given twice, or anything after the value.
struct error {
    int line, column;
    std::string what;
};
value parse(std::string_view text);

// Appends the text as a JSON string, quotes included; ill-formed UTF-8 is written as U+FFFD.
void put_string(std::string& out, std::string_view text);

}  // namespace tarot::journal::json
