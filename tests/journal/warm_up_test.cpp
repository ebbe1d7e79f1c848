// SQLite's warm-up: whether all of it runs, part of it or none, it leaves no file anywhere (run from the
// data folder itself, a scratch journal named as a file would land there) and the journal opened after it
// keeps what it is given.
#include "journal/warm_up.hpp"
#include "journal_fixture.hpp"

#include <unistd.h>

using namespace journal_test;

TEST_F(journal_fixture, warming_up_in_part_or_whole_touches_no_file_and_leaves_the_journal_working) {
    const std::size_t all = warm_up_pieces().size();
    ASSERT_GT(all, 3u);
    for (const std::size_t run : {std::size_t{0}, std::size_t{2}, all / 2, all}) {
        SCOPED_TRACE("pieces run: " + std::to_string(run));
        const fs::path back = fs::current_path();
        const fs::path here = folder.path / ("run-" + std::to_string(run));
        fs::create_directory(here);
        fs::current_path(here);
        {
            auto pieces = warm_up_pieces();
            for (std::size_t i = 0; i < run; ++i) pieces[i]();
        }  // the rest dropped unrun
        fs::current_path(back);
        EXPECT_TRUE(fs::is_empty(here));

        const entry e = reading(static_cast<int>(run), {7, 8});
        const auto j = open();
        const std::string id = j->save(e).id;
        const std::optional<entry> found = j->find(id).wait();
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->cards, e.cards);
    }
}
