#include "platform/script.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace platform {
namespace {

using kind = script_command::kind;

struct spelling {
    const char* word;
    kind type;
    int numbers;  // how many numbers follow
};
constexpr spelling commands[] = {
    {"press", kind::press, 2}, {"move", kind::move, 2}, {"release", kind::release, 0},
    {"tap", kind::tap, 2},     {"key", kind::key, 1},   {"text", kind::text, 0},
    {"wait", kind::wait, 1},   {"shot", kind::shot, 0}, {"dump", kind::dump, 0},
    {"quit", kind::quit, 0},
};

bool read_number(std::istringstream& in, double& out) {
    std::string word;
    if (!(in >> word)) return false;
    std::size_t used = 0;
    try {
        out = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(out);
}

}  // namespace

std::vector<script_command> parse_script(const std::string& text) {
    std::vector<script_command> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            throw script_error("line " + std::to_string(number) + ": " + why);
        };
        const spelling* found = nullptr;
        for (const auto& s : commands)
            if (word == s.word) found = &s;
        if (!found) fail("unknown command '" + word + "'");

        script_command c;
        c.type = found->type;
        c.line = number;
        double a = 0, b = 0;
        if (found->numbers == 2 && !(read_number(in, a) && read_number(in, b)))
            fail(word + " needs two numbers: " + word + " X Y");
        if (found->numbers == 1) {
            const bool whole = read_number(in, a) && a == std::floor(a) && a >= std::numeric_limits<int>::min() &&
                               a <= std::numeric_limits<int>::max();  // it is kept as an int
            if (!whole) fail(word + " needs a whole number");
            if (c.type == kind::wait && a < 0) fail("wait needs a count of 0 or more");
        }
        c.x = a, c.y = b;
        if (found->numbers == 1) c.number = static_cast<int>(a);
        if (c.type == kind::text || c.type == kind::shot || c.type == kind::dump) {
            std::getline(in >> std::ws, c.text);
            auto ends_with = [&](std::string_view end) {
                return c.text.size() > end.size() && c.text.ends_with(end);
            };
            if (c.type == kind::shot && !ends_with(".png")) fail("shot needs a file name ending in .png");
            if (c.type == kind::dump && !ends_with(".json")) fail("dump needs a file name ending in .json");
            if (c.type == kind::text && c.text.empty()) fail("text needs something to type");
        }
        std::string extra;
        if (found->numbers > 0 && (in >> extra)) fail("unexpected '" + extra + "' after " + word);
        if ((c.type == kind::release || c.type == kind::quit) && (in >> extra))
            fail("unexpected '" + extra + "' after " + word);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<script_command> read_script(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw script_error("cannot read script " + path);
    std::ostringstream all;
    all << in.rdbuf();
    try {
        return parse_script(all.str());
    } catch (const script_error& e) {
        throw script_error(path + ": " + e.what());
    }
}

}  // namespace platform
