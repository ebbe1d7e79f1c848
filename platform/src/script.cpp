/*
 * Turns script text into commands one line at a time, so that commands from a pipe can be played
 * while later ones are still being written. The reader pulls bytes through a callback, cuts them
 * into lines and parses each against a table of words; a line that does not fit throws a
 * script_error with its line number. For files, the callback reads a descriptor until a stop
 * signal ends it, and the path is put before the error. Playing, checking and collecting a script
 * share that one path and differ in what they do with each command.
 */
#include "platform/script.hpp"

#include "platform/stop_signal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace platform {
namespace {

using kind = script_command::kind;

// The names also go into the out-of-range message; a word without numbers leaves them null.
struct spelling {
    const char* word;
    kind type;
    int numbers;           // how many numbers follow
    const char* names[2];  // theirs, as the usage line spells them
};
constexpr spelling commands[] = {
    {"press", kind::press, 2, {"X", "Y"}}, {"move", kind::move, 2, {"X", "Y"}}, {"release", kind::release, 0, {}},
    {"tap", kind::tap, 2, {"X", "Y"}},     {"key", kind::key, 1, {"CODE"}},     {"text", kind::text, 0, {}},
    {"wait", kind::wait, 1, {"N"}},        {"shot", kind::shot, 0, {}},         {"dump", kind::dump, 0, {}},
    {"quit", kind::quit, 0, {}},
};

// The two failures are kept apart so that the message can say whether a number is missing or too
// large.
enum class number_read { ok, none, out_of_range };

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decimal only, as typed by a person: [+-]digits[.digits][e[+-]digits]. No hex, no "inf", no "nan".
bool is_decimal(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    const std::size_t e = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, e);
    if (e != std::string_view::npos) {
        std::string_view exponent = s.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
        if (!all_digits(exponent)) return false;
    }
    const std::size_t dot = mantissa.find('.');
    if (dot == std::string_view::npos) return all_digits(mantissa);
    const std::string_view whole = mantissa.substr(0, dot), fraction = mantissa.substr(dot + 1);
    // Either side of the dot may be empty, but not both: "5." and ".5" pass, "." does not.
    return (all_digits(whole) || whole.empty()) && (all_digits(fraction) || fraction.empty()) &&
           !(whole.empty() && fraction.empty());
}

// The form is checked first because strtod alone would also take hex, "inf" and "nan". "1e999" has
// the right form but becomes infinite, so it is out of range.
number_read read_number(std::string_view word, double& out) {
    if (!is_decimal(word)) return number_read::none;
    const std::string text(word);
    out = std::strtod(text.c_str(), nullptr);
    // Too small to tell from 0 is still a number; too large for a double is not.
    return std::isfinite(out) ? number_read::ok : number_read::out_of_range;
}

// Decimal digits, with a minus sign for a count that is then refused by name.
number_read read_whole(std::string_view word, int& out) {
    const std::string_view digits = word.starts_with('-') ? word.substr(1) : word;
    if (!all_digits(digits)) return number_read::none;
    long long value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        // Stopping here keeps a long run of digits from overflowing value. The 1 extra lets
        // 2147483648 through, which is valid after a minus sign; without one, the check below
        // refuses it.
        if (value > std::numeric_limits<int>::max() + 1LL) return number_read::out_of_range;
    }
    if (word.starts_with('-')) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return number_read::out_of_range;
    out = static_cast<int>(value);
    return number_read::ok;
}

// Compared as unsigned, so that the bytes of UTF-8 letters, 0x80 and up, do not count as control
// bytes.
bool has_control_byte(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string too_long(int line) {
    return "line " + std::to_string(line) + ": longer than " + std::to_string(script_reader::longest_line) +
           " bytes";
}

}  // namespace

// Looks for a newline in the buffer and reads another piece when there is none. The line comes
// back without its newline but perhaps with a '\r', which next removes.
bool script_reader::next_line(std::string& line) {
    constexpr std::size_t piece = 64 * 1024;
    for (;;) {
        const std::size_t end = buffer_.find('\n', at_);
        const std::size_t rest = (end == std::string::npos ? buffer_.size() : end) - at_;
        // Checked before the newline has been found too, so that endless input without one cannot
        // grow the buffer without limit. The line is not counted yet, hence number_ + 1.
        if (rest > longest_line + 1) throw script_error(too_long(number_ + 1));  // +1: a '\r'
        // At the end of the input a last line without a newline still counts, but a final newline
        // does not add an empty line after it.
        if (end != std::string::npos || (ended_ && at_ < buffer_.size())) {
            line.assign(buffer_, at_, rest);
            at_ = std::min(at_ + rest + 1, buffer_.size());  // past the newline, if there is one
            return true;
        }
        if (ended_) return false;
        // Lines already handed out are dropped, so only the unfinished one is carried over to the
        // next read.
        buffer_.erase(0, at_);
        at_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + piece);
        const long n = read_(buffer_.data() + had, piece);
        buffer_.resize(had + static_cast<std::size_t>(std::max(n, 0L)));
        if (n < 0) {  // stopped: a line cut off by the signal is no command
            buffer_.clear();
            ended_ = true;
            return false;
        }
        // The loop goes round once more to hand out what is left in the buffer.
        if (n == 0) ended_ = true;
    }
}

// Blank lines and those starting with # are skipped but still counted, so that the numbers in
// messages match the file. out changes only when a whole line has been accepted.
bool script_reader::next(script_command& out) {
    std::string line;
    while (next_line(line)) {
        ++number_;
        if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a byte-order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // next_line allowed one byte extra for a '\r'; a line that used it for anything else is
        // refused here.
        if (line.size() > longest_line) throw script_error(too_long(number_));
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            throw script_error("line " + std::to_string(number_) + ": " + why);
        };
        const spelling* found = nullptr;
        for (const auto& s : commands)
            if (word == s.word) found = &s;
        // fail always throws, so found is not null from here on.
        if (!found) fail("unknown command " + shown_token(word));

        script_command c;
        c.type = found->type;
        c.line = number_;
        std::string arguments[2];
        // A missing argument stays empty, and an empty word reads as no number.
        for (int i = 0; i < found->numbers; ++i) in >> arguments[i];
        const auto out_of_range = [&](int i) {
            fail(word + " " + found->names[i] + " " + shown_token(arguments[i]) + " is out of range");
        };
        if (found->numbers == 2) {
            double xy[2] = {0, 0};
            number_read got[2];
            for (int i = 0; i < 2; ++i) got[i] = read_number(arguments[i], xy[i]);
            // Both words must be numbers before either range is looked at: "tap 1e999 abc" is told
            // that two numbers are needed, not that X is out of range.
            for (int i = 0; i < 2; ++i)
                if (got[i] == number_read::none) fail(word + " needs two numbers: " + word + " X Y");
            for (int i = 0; i < 2; ++i)
                if (got[i] == number_read::out_of_range) out_of_range(i);
            c.x = xy[0], c.y = xy[1];
        }
        if (found->numbers == 1) {
            const number_read got = read_whole(arguments[0], c.number);
            if (got == number_read::none) fail(word + " needs a whole number in decimal digits");
            if (got == number_read::out_of_range) out_of_range(0);
            if (c.type == kind::wait && c.number < 0) fail("wait needs a count of 0 or more");
            c.x = c.number;
        }
        if (c.type == kind::text || c.type == kind::shot || c.type == kind::dump) {
            // Takes the rest of the line, inner and trailing spaces included, so "shot a b.png"
            // names one file, "a b.png".
            std::getline(in >> std::ws, c.text);
            auto ends_with = [&](std::string_view end) {
                // Strictly longer than the ending, so ".png" alone is not a file name.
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
        // The other words without numbers have already taken the rest of the line as their text.
        if ((c.type == kind::release || c.type == kind::quit) && (in >> extra))
            fail("unexpected " + shown_token(extra) + " after " + word);
        out = std::move(c);
        return true;
    }
    return false;
}

// Feeds the reader from memory; once the text is used up, the callback returns 0, which the reader
// takes as the end.
std::vector<script_command> parse_script(const std::string& text) {
    std::size_t at = 0;
    script_reader reader([&](char* into, std::size_t n) {
        n = std::min(n, text.size() - at);
        text.copy(into, n, at);
        at += n;
        return static_cast<long>(n);
    });
    std::vector<script_command> out;
    for (script_command c; reader.next(c);) out.push_back(std::move(c));
    return out;
}

namespace {

script_error cannot_read(const std::string& path, int error) {
    return script_error("cannot read script " + shown_path(path) + ": " + std::strerror(error));
}

// The script's file, open for reading. A pipe is opened without waiting for its writer: the wait is the
// first read's, which a stop signal ends. A folder opens, but reads as nothing, so it is refused by name.
int open_script(const std::string& path, struct stat& st) {
    int fd;
    while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0 && errno == EINTR) {
    }
    if (fd < 0) throw cannot_read(path, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // The error is picked before close, which may change errno. Callers pass st zeroed, so if
        // fstat failed it does not look like a folder and errno is used.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw cannot_read(path, error);
    }
    return fd;
}

// Takes over fd and closes it on every way out, exceptions included. The count includes the
// command at which play returned false.
std::size_t each_command_of(const std::string& path, int fd,
                            const std::function<bool(const script_command&)>& play) {
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } closing{fd};
    int error = 0;
    script_reader reader([&](char* into, std::size_t n) -> long {
        for (;;) {
            // -1 tells the reader that it was stopped, so it throws away a half-read line instead
            // of running it.
            if (!ready_unless_stopped(fd, POLLIN)) return -1;
            const ssize_t got = ::read(fd, into, n);
            if (got >= 0) return got;
            if (errno != EINTR) {
                // The reader knows only "ended" and "stopped", so a failed read is kept here,
                // reported to it as the end, and thrown after the loop.
                error = errno;
                return 0;
            }
        }
    });
    std::size_t count = 0;
    try {
        for (script_command c; reader.next(c);) {
            ++count;
            if (!play(c)) break;
        }
    } catch (const script_error& e) {
        // play runs inside the try too, so a script_error of its own also gets the path in front.
        throw script_error(shown_path(path) + ": " + e.what());
    }
    if (error != 0) throw cannot_read(path, error);
    return count;
}

}  // namespace

// Each command is played as soon as it is parsed: when a faulty line throws, those before it have
// already run.
std::size_t each_script_command(const std::string& path, const std::function<bool(const script_command&)>& play) {
    struct stat st {};
    return each_command_of(path, open_script(path, st), play);
}

// Parses the whole script without playing it and returns the number of commands, or nothing for a
// pipe or a device, whose bytes could not be read a second time. A stop signal ends the count
// early.
std::optional<std::size_t> check_script(const std::string& path) {
    struct stat st {};
    // Not opened to find out: opening a pipe waits for its writer, who would then write to no one.
    if (::stat(path.c_str(), &st) != 0) throw cannot_read(path, errno);
    // A folder is let through, so that open_script refuses it with its own message.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
    return each_command_of(path, open_script(path, st), [](const script_command&) { return stop_signal() == 0; });
}

std::vector<script_command> read_script(const std::string& path) {
    std::vector<script_command> out;
    each_script_command(path, [&](const script_command& c) {
        out.push_back(c);
        return true;
    });
    return out;
}

// How many frames the commands take: "shot, tap, wait 3, quit" gives 1 + 2 + 3 = 6. The shot costs
// a frame only because none came before it.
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
                frames += frames == 0;  // the player runs one frame to have something
                break;
            // quit takes no frame itself, and whatever follows it is not counted.
            case k::quit:
                return frames;
            default:
                ++frames;
        }
    }
    return frames;
}

}  // namespace platform
