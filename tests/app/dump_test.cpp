// A scripted full reading, checked through the scene dump as a black-box run would check it.
#include "app_fixture.hpp"
#include "content/content.hpp"
#include "json.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tarot;

namespace {

// Reads in binary mode, so no newline translation touches the bytes on their way to the parser. A
// file that can't be opened gives an empty string here, not an error.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Successive dump_after calls drive the same runtime `r`, so each script goes on from the state
// the previous one left. That is how one test can follow a reading through three dumps.
struct dump_fixture : app_test::app_fixture {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tarot_dump_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Runs even when an ASSERT ends the test early. remove_all treats a folder that was never made
    // as nothing to remove.
    ~dump_fixture() override { std::filesystem::remove_all(dir); }

    // The dump command goes on a line of its own after the script, so the file shows the state
    // once every step has played. Scripts are therefore passed without a trailing newline.
    test_json::value dump_after(const std::string& script, const std::string& name) {
        const auto path = dir / name;
        platform::play_script(r, platform::parse_script(script + "\ndump " + path.string()),
                              [](const std::string&) {});
        return test_json::parse(read_file(path));
    }
};

// Copies the matching objects in dump order. The slot checks below index the result by position
// and so depend on that order.
std::vector<test_json::value> of_type(const test_json::value& doc, const std::string& type) {
    std::vector<test_json::value> out;
    for (const auto& o : doc["objects"].arr())
        if (o["type"].str() == type) out.push_back(o);
    return out;
}

}  // namespace

TEST_F(dump_fixture, a_full_reading_of_past_present_future) {
    // ГАДАТЬ, СИТУАЦИЯ, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ; slot 1 opens the picker.
    const auto picking = dump_after("tap 360 780\ntap 360 780\ntap 360 910\ntap 140 360", "picking.json");
    EXPECT_EQ(picking["screen"].str(), "r_rasklad");
    EXPECT_EQ(picking["globals"]["rasklad"].str(), "p n b");
    EXPECT_EQ(picking["globals"]["vibranniy_rasklad"].str(), menu_text[7]) << "markup as it is held";
    EXPECT_EQ(picking["globals"]["znach_nachalo"].str(), viberi_kartu + znach[1]);
    // An instance appears in the dump as its type and an index: 0 is the first slot here, and
    // after the last pick the index is 2.
    EXPECT_EQ(picking["globals"]["id_posadki"]["type"].str(), "_posadka");
    EXPECT_EQ(picking["globals"]["id_posadki"]["index"].num(), 0);
    EXPECT_EQ(of_type(picking, "_kards").size(), 22u);
    EXPECT_EQ(of_type(picking, "_spisok_kard")[0]["depth"].num(), -2);
    EXPECT_EQ(of_type(picking, "_contr_rasklad")[0]["fields"]["vibor_karti"].num(), 1);

    // Three picks, each closed by a tap once the copy has grown.
    const auto done = dump_after(
        "tap 100 360\nwait 9\ntap 700 1270\n"
        "tap 360 360\ntap 270 360\nwait 9\ntap 700 1270\n"
        "tap 580 360\ntap 440 360\nwait 9\ntap 700 1270",
        "done.json");
    // A tap takes two frames. The first pick finds the picker already open, so it costs two taps
    // and the wait: 2 * 2 + 9 = 13. Each later pick also taps its slot first: 3 * 2 + 9 = 15. The
    // dump itself adds no frame.
    EXPECT_EQ(done["frame"].num(), picking["frame"].num() + 13 + 2 * 15) << "every frame counted";
    EXPECT_EQ(done["globals"]["id_posadki"]["index"].num(), 2) << "the last slot that opened the picker";
    EXPECT_EQ(done["globals"]["znach_nachalo"].str(), "");
    EXPECT_EQ(of_type(done, "_contr_rasklad")[0]["fields"]["vsekarti"].num(), 1);
    EXPECT_TRUE(of_type(done, "_kards").empty());
    const auto& deck = done["globals"]["list"].arr();
    const auto& used = done["globals"]["list2"].arr();
    const auto slot_list = of_type(done, "_posadka");
    // Has to be an ASSERT, since the loop below indexes three slots.
    ASSERT_EQ(slot_list.size(), 3u);
    const double xs[] = {140, 360, 580};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(slot_list[i]["x"].num(), xs[i]);
        EXPECT_EQ(slot_list[i]["fields"]["nmb"].num(), static_cast<double>(i));
        // The picks were tapped at x 100, 270 and 440, one grid step of 170 apart, which are
        // positions 0, 1 and 2. Slot i must therefore hold deck[i].
        const double card = slot_list[i]["fields"]["card"].num();
        EXPECT_EQ(card, deck[i].num()) << "grid position i holds the deck's i-th card";
        // The used flags are indexed by card number, not by position in the deck, hence the lookup
        // through `card`.
        EXPECT_EQ(used[static_cast<std::size_t>(card)].num(), 1);
    }

    // Back leaves the spread, and the menu reopens on the level the reading was started from, with
    // its four buttons, not on the top one.
    const auto menu_again = dump_after("key 8\nwait 1", "menu.json");
    EXPECT_EQ(menu_again["screen"].str(), "r_main");
    EXPECT_EQ(menu_again["globals"]["menu"].str(), "situaciya");
    EXPECT_EQ(of_type(menu_again, "_menu_button").size(), 4u);
}
