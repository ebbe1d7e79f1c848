#include "platform/storage.hpp"

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {
// At namespace scope, so that they are made before main and outlast anything made later that calls them
// as the program ends (the journal's thread finishing its writes).
storage_place place;
std::function<void()> persist_call;
}  // namespace

storage_place& storage() { return place; }

void persist() {
    if (persist_call) persist_call();
}

void set_persist(std::function<void()> after_commit) { persist_call = std::move(after_commit); }

std::string pictures_folder() {
    const char* home_env = std::getenv("HOME");
    const std::string home = home_env && *home_env ? home_env : "/";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;  // xdg-user-dir takes only an absolute path or one under $HOME
        if (value != home && value != home + "/") return value;
    }
    return home;
}

}  // namespace platform
