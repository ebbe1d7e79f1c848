// What the journal has to tell reaches the user through the platform's message, on the next frame,
// whatever screen is up.
#include "app_fixture.hpp"
#include "journal/app_journal.hpp"
#include "platform/storage.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

struct with_data_folder {
    fs::path path;
    with_data_folder() {
        std::string t = (fs::temp_directory_path() / "app-journal-XXXXXX").string();
        path = ::mkdtemp(t.data());
        platform::storage() = {path.string(), true};
    }
    ~with_data_folder() {
        tarot::close_journal();
        platform::storage() = {};
        fs::remove_all(path);
    }
};

// Made before the app starts: its journal finds this file.
struct damaged_journal : with_data_folder {
    damaged_journal() { std::ofstream(path / "journal.sqlite") << "not a database"; }
};

struct journal_messages : damaged_journal, app_test::app_fixture {};

TEST_F(journal_messages, a_damaged_journal_is_reported_in_the_app_and_a_fresh_one_used) {
    ASSERT_EQ(gfx.messages.size(), 1u);  // the loader's and the menu's first frames have run
    EXPECT_NE(gfx.messages[0].find("Файл дневника повреждён"), std::string::npos) << gfx.messages[0];
    frames(3);
    EXPECT_EQ(gfx.messages.size(), 1u);  // told once
    EXPECT_TRUE(tarot::the_journal().on_disk());
    int aside = 0;
    for (const auto& f : fs::directory_iterator(path))
        aside += f.path().filename().string().starts_with("journal.sqlite.broken-");
    EXPECT_EQ(aside, 1);
}

}  // namespace
