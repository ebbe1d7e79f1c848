#pragma once
// Scripted input, one command a line:
//   press X Y | move X Y | release | tap X Y | key CODE | text STRING | wait N | shot FILE.png |
//   dump FILE.json | quit
// Blank lines and lines starting with "#" are skipped, and so is a byte-order mark at the start.
#include <functional>
#include <iosfwd>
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

// Reads commands one line at a time, so that a long script is never held whole.
class script_reader {
public:
    explicit script_reader(std::istream& in) : in_(in) {}
    // The next command into out, or false at the end. Throws script_error "line N: problem".
    bool next(script_command& out);

private:
    std::istream& in_;
    int number_ = 0;
};

// Throws script_error "line N: problem" for the first bad line.
std::vector<script_command> parse_script(const std::string& text);
// Hands each command of the file to play, in order, until play returns false; returns how many it was
// handed. Throws script_error "cannot read script PATH: reason" (the system's reason) or
// "PATH: line N: problem".
std::size_t each_script_command(const std::string& path, const std::function<bool(const script_command&)>& play);
std::vector<script_command> read_script(const std::string& path);

// The frames play_script returns when the script plays to its last line, or to its own quit: a caller
// that gets fewer knows the program quit before the script's end, and that the rest never ran.
int script_frames(const std::vector<script_command>& commands);

// A token of the input as error messages show it: quoted, and cut short when long.
std::string shown_token(std::string_view token);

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
