#pragma once
// Where the program keeps what lasts between runs, and how its storage calls run. The platform names
// the folder; what lies in it is the program's own.
#include <functional>
#include <string>

namespace platform {

struct storage_place {
    // The data folder; empty when nothing is kept between runs (headless without --data or
    // TAROT_DATA_DIR), and the program then keeps its data in memory.
    std::string folder;
    // Storage calls run on the caller's thread before they return: headless, so that a script plays
    // the same every time, and in the browser. False in a window, where they get a thread of their own
    // so that a commit's fsyncs never hold up a frame.
    bool in_line = true;
    // Where other programs write into the same folder (the browser's tabs share one), the host holds
    // each write back until it is this program's turn: it is handed the writes to run and runs them once,
    // now or later, on the caller's thread. The files may have changed since they were opened. None:
    // writes run at once.
    std::function<void(std::function<void()>)> write_gate = nullptr;
};

// Set by run_program before the screens are set up (tests set it themselves).
storage_place& storage();

// The user's pictures folder, as xdg-user-dir PICTURES gives it: XDG_PICTURES_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), "$HOME/..." or absolute; the home
// folder when the file names none, or names the home folder itself.
std::string pictures_folder();

// Called after each commit to a file in the data folder. Natively there is nothing to do; the browser's
// host sets it to save its file system. Safe to call from any thread; set before anything is stored.
void persist();
void set_persist(std::function<void()> after_commit);

}  // namespace platform
