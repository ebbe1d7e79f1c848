// The data folder: named on the command line or in the environment, else the user's own folder for the
// program in a window, else none, so that headless tests and the tour never touch a user's data.
#include "data_folder.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace platform::sdl {

std::string user_data_folder(const std::string& name) {
    char* path = SDL_GetPrefPath("", name.c_str());
    if (!path) throw std::runtime_error(std::string("cannot find the user's data folder: ") + SDL_GetError());
    std::string folder = path;
    SDL_free(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string given_data_folder(const std::string& option) {
    if (!option.empty()) return option;
    const char* env = std::getenv("TAROT_DATA_DIR");
    return env ? env : "";
}

storage_place choose_storage(const std::string& option, bool headless, const std::string& name) {
    storage_place place;
    place.folder = given_data_folder(option);
    if (place.folder.empty() && !headless && !name.empty()) {
        try {
            place.folder = user_data_folder(name);
        } catch (const std::exception& e) {
            // The program still runs; what it keeps lasts until it ends.
            std::fprintf(stderr, "%s: %s; nothing will be kept after this run\n", name.c_str(), e.what());
        }
    }
#ifdef TAROT_WEB_PAGE
    place.in_line = true;  // the browser's host decides how its writes run
#else
    place.in_line = headless;
#endif
    return place;
}

}  // namespace platform::sdl
