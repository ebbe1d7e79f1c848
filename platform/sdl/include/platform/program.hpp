#pragma once
// The entry point shared by our programs: arguments, assets, the backend and the frame loop.
//
//   PROGRAM                 opens a window (or explains how to run headless when there is no display)
//   PROGRAM --headless      no window; plays the built-in tour and writes its screenshots
//   PROGRAM --script FILE   plays FILE (see platform/script.hpp), in a window or with --headless
//   PROGRAM --size WxH      the output size in pixels (headless) or the first window size
//   PROGRAM --data DIR      keeps what lasts between runs in DIR (see platform/storage.hpp)
//   PROGRAM --OPTION VALUE  one of the program's own commands (program_def::commands), then exits
#include "platform/assets.hpp"
#include "platform/runtime.hpp"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A command that runs instead of the program, on its data folder: "tarot --export-journal FILE".
struct program_command {
    std::string option;      // "--export-journal"
    std::string value_name;  // for the usage: "FILE.json"
    std::string help;        // one line for the usage
    // Gets the data folder (--data, TAROT_DATA_DIR, else the user's own) and the value; gives the exit
    // status.
    std::function<int(const std::string& data_folder, const std::string& value)> run;
};

struct program_def {
    std::string name;      // for messages: "tarot"
    std::string title;     // the window title
    std::string manifest;  // file name inside the assets folder
    std::string first_screen;
    int canvas_w = 720, canvas_h = 1280;                      // the logical canvas, letterboxed into the window
    std::function<void(runtime&, const asset_table&)> setup;  // registers the screens
    std::string tour;  // the built-in tour, a script whose shots are relative to tour_dir
    std::string tour_dir = "out/tour";
    std::vector<program_command> commands;
    // Its folder among the user's data folders in a window (SDL_GetPrefPath("", data_name)); empty for a
    // program that keeps nothing between runs unless given --data.
    std::string data_name;
};

// Where the programs look for assets/ and fonts/: beside the executable (../share/<name> or
// share/<name>, so an installed program finds <prefix>/share/<name> wherever the prefix is), else the
// build tree's folder compiled in. Every program of ours reads the folder named "tarot".
std::string find_share_dir(const std::string& name, const std::string& compiled_in);

int run_program(int argc, char** argv, const program_def& def, const std::string& compiled_share_dir);

}  // namespace platform
