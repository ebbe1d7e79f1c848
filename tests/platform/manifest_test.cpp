// The manifest read a few lines at a time gives the table that one read gives, and a bad line is named by
// its number however the reads fall.
#include "platform/assets.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using platform::asset_table;
using platform::manifest_reader;

namespace {

struct manifest_folder {
    fs::path root;
    manifest_folder() {
        std::string t = (fs::temp_directory_path() / "manifest-test-XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        root = t;
        fs::create_directories(root / "assets");
        fs::create_directories(root / "fonts");
        std::ofstream(root / "fonts/face.ttf") << "x";
        std::ofstream(root / "assets/a.svg") << "<svg/>";
    }
    ~manifest_folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string write(const std::string& text) const {
        std::ofstream(root / "assets/manifest.txt") << text;
        return (root / "assets/manifest.txt").string();
    }
};

asset_table read_in_pieces(const manifest_folder& f, const std::string& path, std::size_t lines) {
    manifest_reader reader(path, (f.root / "assets").string(), (f.root / "fonts").string());
    while (!reader.read(lines)) {
    }
    return reader.take();
}

const char* const manifest =
    "# fonts first\n"
    "font 0 norm face.ttf 28\n"
    "font 1 big face.ttf 40 bold\n"
    "\n"
    "sprite 3 fon 720 1280 0 0\n"
    "svg a.svg\n"
    "frame\n"
    "svg a.svg 10 20 30 40\n"
    "text 1 360 100 16777215 600 Таро\n"
    "sprite 4 knopka 100 50 50 25\n"
    "svg a.svg\n";

}  // namespace

TEST(manifest_reading, in_pieces_of_any_size_gives_the_whole_table) {
    manifest_folder f;
    const std::string path = f.write(manifest);
    const asset_table whole =
        platform::read_manifest(path, (f.root / "assets").string(), (f.root / "fonts").string());
    ASSERT_EQ(whole.fonts.size(), 2u);
    ASSERT_EQ(whole.sprites.size(), 2u);
    for (const std::size_t lines :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{11}, std::size_t{12}}) {
        SCOPED_TRACE("lines a read: " + std::to_string(lines));
        const asset_table t = read_in_pieces(f, path, lines);
        ASSERT_EQ(t.fonts.size(), whole.fonts.size());
        EXPECT_TRUE(t.fonts[1].second.bold);
        EXPECT_EQ(t.font_id("big"), 1);
        ASSERT_EQ(t.sprites.size(), whole.sprites.size());
        EXPECT_EQ(t.sprite_id("knopka"), 4);
        const auto& fon = t.sprites[0].second;
        ASSERT_EQ(fon.frames.size(), 2u);
        EXPECT_EQ(fon.frames[1].size(), 2u);  // the boxed layer and the text
        EXPECT_EQ(t.sprites[1].second.frames.size(), 1u);
    }
}

TEST(manifest_reading, a_bad_line_or_a_missing_file_is_named_whatever_the_pieces) {
    manifest_folder f;
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {"font 0 norm face.ttf 28\nfont 1 big face.ttf 40\nsprite x\n", "manifest.txt:3:"},
        {"font 0 norm face.ttf 28\n\nsvg a.svg\n", "manifest.txt:3: a layer before any sprite"},
        {"sprite 3 fon 10 10 0 0\nsvg missing.svg\n", "missing.svg"},
        {"font 0 norm face.ttf 28\nsprite 3 fon 10 10 0 0\n", "sprite fon has no frame"},
    };
    for (const auto& c : cases)
        for (const std::size_t lines : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
            SCOPED_TRACE(std::string(c.text) + " read " + std::to_string(lines) + " lines at a time");
            const std::string path = f.write(c.text);
            try {
                read_in_pieces(f, path, lines);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            }
        }
}
