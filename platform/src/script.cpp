#include "platform/script.hpp"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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
    {"press", kind::press, 2}, {"move", kind::move, 2}, {"release", kind::release, 0}, {"tap", kind::tap, 2},
    {"key", kind::key, 1},     {"text", kind::text, 0}, {"wait", kind::wait, 1},       {"shot", kind::shot, 0},
    {"dump", kind::dump, 0},   {"quit", kind::quit, 0},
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

bool has_control_byte(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

std::string shown_token(std::string_view token) {
    constexpr std::size_t keep = 40;  // bytes of a long token that a message shows
    if (token.size() <= keep + 8) return "'" + std::string(token) + "'";
    std::size_t cut = keep;
    // Not inside a character: a UTF-8 character has at most three bytes after its first.
    while (cut > keep - 3 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
    return "'" + std::string(token.substr(0, cut)) + "…' (" + std::to_string(token.size()) + " bytes)";
}

bool script_reader::next(script_command& out) {
    std::string line;
    while (std::getline(in_, line)) {
        ++number_;
        if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a byte-order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            throw script_error("line " + std::to_string(number_) + ": " + why);
        };
        const spelling* found = nullptr;
        for (const auto& s : commands)
            if (word == s.word) found = &s;
        if (!found) fail("unknown command " + shown_token(word));

        script_command c;
        c.type = found->type;
        c.line = number_;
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
            if (c.type != kind::text && has_control_byte(c.text))
                fail(word + " needs a file name without control characters");
            if (c.type == kind::text && c.text.empty()) fail("text needs something to type");
        }
        std::string extra;
        if (found->numbers > 0 && (in >> extra)) fail("unexpected " + shown_token(extra) + " after " + word);
        if ((c.type == kind::release || c.type == kind::quit) && (in >> extra))
            fail("unexpected " + shown_token(extra) + " after " + word);
        out = std::move(c);
        return true;
    }
    return false;
}

std::vector<script_command> parse_script(const std::string& text) {
    std::istringstream in(text);
    script_reader reader(in);
    std::vector<script_command> out;
    for (script_command c; reader.next(c);) out.push_back(std::move(c));
    return out;
}

int script_frames(const std::vector<script_command>& commands) {
    using k = script_command::kind;
    int frames = 0;
    for (const auto& c : commands) {
        switch (c.type) {
            case k::tap:
                frames += 2;
                break;
            case k::wait:
                frames += std::max(c.number, 0);
                break;
            case k::shot:
            case k::dump:
                frames += frames == 0;
                break;  // the player runs one frame to have something
            case k::quit:
                return frames;
            default:
                ++frames;
        }
    }
    return frames;
}

std::size_t each_script_command(const std::string& path, const std::function<bool(const script_command&)>& play) {
    auto cannot_read = [&](int error) {
        return script_error("cannot read script " + path + ": " + std::strerror(error));
    };
    // A folder opens as a stream but reads as nothing; it is refused by name.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw cannot_read(errno);
    if (S_ISDIR(st.st_mode)) throw cannot_read(EISDIR);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw cannot_read(errno ? errno : EIO);
    script_reader reader(in);
    std::size_t count = 0;
    try {
        for (script_command c; reader.next(c);) {
            ++count;
            if (!play(c)) break;
        }
    } catch (const script_error& e) {
        throw script_error(path + ": " + e.what());
    }
    if (in.bad()) throw cannot_read(errno ? errno : EIO);
    return count;
}

std::vector<script_command> read_script(const std::string& path) {
    std::vector<script_command> out;
    each_script_command(path, [&](const script_command& c) {
        out.push_back(c);
        return true;
    });
    return out;
}

}  // namespace platform
