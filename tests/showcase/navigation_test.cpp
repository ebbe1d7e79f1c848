// Stepping through the showcase with Enter, Tab and F1, and back out of free play.
#include "fixture.hpp"
#include "screens/o_cont.hpp"

using namespace showcase_test;

namespace {
using showcase_navigation = showcase_fixture;

const char* const examples[] = {
    "r_test",          "r_test_tags",        "r_test_tags2",      "r_test_tag_image", "r_test_tag_line",
    "r_test_tag_font", "r_test_tag_outline", "r_test_tag_halign", "r_test_tag_other", "r_test_keyword",
    "r_test_text",     "r_test_other",       "r_test_wordwrapper"};

TEST_F(showcase_navigation, enter_walks_the_thirteen_examples_in_order_and_stops_at_13_of_13) {
    open("r_test");
    for (int i = 0; i < showcase::example_count; ++i) {
        ASSERT_EQ(r.screen_name(), examples[i]);
        EXPECT_EQ(r.count<showcase::o_cont>(), 1) << examples[i];
        EXPECT_EQ(text_call(std::to_string(i + 1) + "/13").halign, showcase::fa_right) << examples[i];
        key(platform::key_enter);
        frame();  // the new screen's first frame
    }
    // The label said "13/13": that was the end, and free play is only reached by F1.
    EXPECT_EQ(r.screen_name(), "r_test_wordwrapper");
}

TEST_F(showcase_navigation, keys_move_within_the_bounds_of_the_screen_order) {
    const struct {
        const char* from;
        int key;
        const char* to;
    } cases[] = {
        {"r_test", platform::key_tab, "r_test"},  // never before the first screen
        {"r_test", platform::key_enter, "r_test_tags"},
        {"r_test_tags", platform::key_tab, "r_test"},
        {"r_test_wordwrapper", platform::key_tab, "r_test_other"},
        {"r_test_wordwrapper", platform::key_enter, "r_test_wordwrapper"},  // 13/13: the end
        {"r_test_tags", platform::key_back, "r_test_tags"},                 // Back is not navigation on an example
    };
    for (const auto& c : cases) {
        open(c.from);
        key(c.key);
        EXPECT_EQ(r.screen_name(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F(showcase_navigation, enter_on_the_last_screen_stays_there) {
    open("r_testing_area");
    r.create<showcase::o_cont>(0, 0);  // the navigation itself must hold at the end of the order
    key(platform::key_enter);
    EXPECT_EQ(r.screen_name(), "r_testing_area");
}

TEST_F(showcase_navigation, f1_opens_free_play_from_every_example_and_tab_or_back_returns_there) {
    for (int back_key : {platform::key_tab, platform::key_back}) {
        for (const char* from : examples) {
            open(from);
            key(platform::key_f1);
            ASSERT_EQ(r.screen_name(), "r_testing_area") << from;
            frame();
            EXPECT_TRUE(drew("free play"));
            key(back_key);
            EXPECT_EQ(r.screen_name(), from) << "key " << back_key;
        }
    }
}

TEST_F(showcase_navigation, free_play_opened_first_goes_back_to_the_screen_before_it) {
    open("r_testing_area");
    key(platform::key_tab);
    EXPECT_EQ(r.screen_name(), "r_test_wordwrapper");
}

}  // namespace
