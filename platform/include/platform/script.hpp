#pragma once
// Scripted input, one command a line:
//   press X Y | move X Y | release | tap X Y | key CODE | text STRING | wait N | shot FILE.png |
//   dump FILE.json | quit
// Blank lines and lines starting with "#" are skipped.
#include <stdexcept>
#include <string>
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

// Throws script_error "line N: problem" for the first bad line.
std::vector<script_command> parse_script(const std::string& text);
std::vector<script_command> read_script(const std::string& path);  // also throws when unreadable

// Plays the commands on the runtime, one frame at a time. press, move, release, key and text queue
// their events and run one frame; tap runs a press frame and a release frame; wait runs N frames;
// shot hands the path to save (which writes the last frame); dump hands it to dump (by default the
// scene dump is written there); quit stops. Returns the frames run.
template <class Save, class Dump>
int play_script(runtime& rt, const std::vector<script_command>& commands, Save&& save, Dump&& dump);
template <class Save>
int play_script(runtime& rt, const std::vector<script_command>& commands, Save&& save);

}  // namespace platform

#include "platform/script_play.hpp"
