// Entering and leaving the gallery, the description viewer and the about page many times leaves no
// render target, cached picture or laid-out text behind.
#include "app_fixture.hpp"
#include "engine/layout.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/rasklad.hpp"

using namespace tarot;
using app_test::app_fixture;

namespace {

struct round_trips : app_fixture {
    int objects() const {
        int n = 0;
        r.each_object([&](const platform::object&) { ++n; });
        return n;
    }
};

}  // namespace

TEST_F(round_trips, a_thousand_visits_of_each_leave_nothing_behind) {
    frames(1);
    const int targets = gfx.live_targets(), on_menu = objects();
    const std::size_t layouts = engine::live_layouts();
    struct visit {
        const char* what;
        const char* in;   // from the top level of the menu to the screen with its text showing
        const char* out;  // back to the top level
    };
    const visit visits[] = {
        // ГАЛЕРЕЯ and a card's description with its text; Back twice.
        {"the gallery and a description", "tap 360 1040\ntap 440 680\nwait 2", "key 8\nkey 8\nwait 1"},
        // ПРОЧИТАТЬ ПРО КАРТЫ ТАРО with its picture made; Back.
        {"the about page", "tap 360 910\nwait 2", "key 8\nwait 1"},
        // ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА; a pick; the filled slot's description; Back out to the top level.
        {"a description over a reading",
         "tap 360 780\ntap 360 780\ntap 360 780\ntap 360 360\ntap 100 360\nwait 9\ntap 700 1270\n"
         "tap 360 360\nwait 2",
         "key 8\nkey 8\nwait 1\nkey 8\nkey 8\nwait 1"},
    };
    for (const auto& v : visits) {
        SCOPED_TRACE(v.what);
        const int created_before = gfx.targets_created;
        for (int i = 0; i < 1000; ++i) {
            play(v.in);
            ASSERT_TRUE(op_karti_txt != nullptr || gfx.targets_created == created_before + i + 1) << "visit " << i;
            play(v.out);
        }
        EXPECT_EQ(r.screen_name(), "r_main");
        EXPECT_EQ(menu, "start");
        EXPECT_EQ(gfx.live_targets(), targets);
        EXPECT_EQ(engine::live_layouts(), layouts);
        EXPECT_EQ(objects(), on_menu);
        EXPECT_EQ(op_karti_txt, nullptr);
        EXPECT_EQ(fr_vibor, 0);
    }
}
