#pragma once
// Scripted input, one command a line:
//   press X Y | move X Y | release | tap X Y | key CODE | text STRING | wait N | shot FILE.png |
//   dump FILE.json | quit
// Blank lines and lines starting with "#" are skipped, and so is a byte-order mark at the start.
#include "platform/shown_text.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class runtime;

struct script_command {
    enum class kind { press, move, release, tap, key, text, wait, shot, dump, quit };
    kind type = kind::wait;
    double x = 0, y = 0;
    int number = 0;    // key code or frame count
    std::string text;  // typed text, screenshot or dump file
    int line = 0;
};

struct script_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads commands one line at a time, so that a long script is never held whole, and no line longer than
// longest_line is held either.
class script_reader {
public:
    static constexpr std::size_t longest_line = 4096;  // bytes; far more than any command needs
    // Fills up to n bytes and gives how many, 0 at the end, or -1 when a stop signal came first.
    using source = std::function<long(char* into, std::size_t n)>;

    explicit script_reader(source read) : read_(std::move(read)) {}
    // The next command into out, or false at the end (or at a stop signal). Throws script_error
    // "line N: problem".
    bool next(script_command& out);

private:
    bool next_line(std::string& line);  // false at the end
    source read_;
    std::string buffer_;
    std::size_t at_ = 0;  // the unread part of buffer_ starts here
    bool ended_ = false;
    int number_ = 0;
};

// Throws script_error "line N: problem" for the first bad line.
std::vector<script_command> parse_script(const std::string& text);
// Hands each command of the file to play, in order, until play returns false or a stop signal comes;
// returns how many it was handed. A stop signal also ends a wait to open or read the file (a pipe's).
// Throws script_error "cannot read script PATH: reason" (the system's reason) or "PATH: line N: problem".
std::size_t each_script_command(const std::string& path, const std::function<bool(const script_command&)>& play);
// For a script in a regular file, reads it through once, checking every line, and gives how many
// commands it holds. A pipe or a device can be read only once, so nothing is read (its lines are checked
// as they are played) and the answer is empty. Throws as each_script_command.
std::optional<std::size_t> check_script(const std::string& path);
std::vector<script_command> read_script(const std::string& path);

// The frames play_script returns when the script plays to its last line, or to its own quit: a caller
// that gets fewer knows the program quit before the script's end, and that the rest never ran.
int script_frames(const std::vector<script_command>& commands);

// Plays commands on the runtime, one frame at a time. press, move, release, key and text queue their
// events and run one frame; tap runs a press frame and a release frame; wait runs N frames; shot hands
// the path to save (which writes the last frame); dump hands it to dump (by default the scene dump is
// written there); quit stops. A stop signal (stop_signal.hpp) stops it before the next command or frame.
template <class Save, class Dump>
class script_player;
template <class Save, class Dump>
int play_script(runtime& rt, const std::vector<script_command>& commands, Save&& save, Dump&& dump);
template <class Save>
int play_script(runtime& rt, const std::vector<script_command>& commands, Save&& save);

}  // namespace platform

#include "platform/script_play.hpp"
