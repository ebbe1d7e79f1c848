#pragma once
// Where a program of ours keeps what lasts between runs.
#include "platform/storage.hpp"

#include <string>

namespace platform::sdl {

// The folder SDL names for the user's data of the program (~/.local/share/NAME), made if missing.
// Throws std::runtime_error when there is none.
std::string user_data_folder(const std::string& name);
// --data DIR when given, else TAROT_DATA_DIR, else empty.
std::string given_data_folder(const std::string& option);
// The storage of a run: the folder given, else the user's own in a window (none for a program without a
// name for it, and none, said on stderr, when SDL finds no such folder) and none headless; calls in
// line headless and in the browser, on a thread of their own in a window.
storage_place choose_storage(const std::string& option, bool headless, const std::string& name);

}  // namespace platform::sdl
