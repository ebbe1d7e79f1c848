// Where a shared picture goes on the desktop: the pictures folder as xdg-user-dir finds it.
#include "platform/storage.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(pictures_folder, is_read_from_user_dirs_as_xdg_user_dir_reads_it) {
    const fs::path work = fs::temp_directory_path() / ("tarot-pictures-" + std::to_string(::getpid()));
    fs::create_directories(work / "config");
    const std::string home = (work / "home").string();
    const char* was_home = std::getenv("HOME");
    const std::string kept_home = was_home ? was_home : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    struct row {
        const char* file;  // user-dirs.dirs, or nullptr for none
        std::string folder;
    };
    const row rows[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Картинки\"\n", home + "/Картинки"},
        {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", home},        // the home folder itself means none
        {"XDG_PICTURES_DIR=\"photos\"\n", home},        // neither absolute nor under $HOME: ignored
        {"XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", home},   // not $HOME
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", home},  // unterminated
        {nullptr, home},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file ? r.file : "no file");
        fs::remove(work / "config" / "user-dirs.dirs");
        if (r.file) std::ofstream(work / "config" / "user-dirs.dirs") << r.file;
        EXPECT_EQ(platform::pictures_folder(), r.folder);
    }
    ::unsetenv("XDG_CONFIG_HOME");
    if (was_home) ::setenv("HOME", kept_home.c_str(), 1);
    fs::remove_all(work);
}
