// The asset manifest: one declaration a line.
//   font ID NAME FILE PIXELS [bold]     bold: the face emboldened by the rasteriser
//   sprite ID NAME WIDTH HEIGHT XORIGIN YORIGIN
//   frame                                   starts the next frame of the last sprite
//   svg FILE [X Y W H]                      a layer; without a box it covers the whole sprite
//   text FONT X Y COLOUR MAXWIDTH TEXT...   a centred line of text; the rest of the line is the text
//   hyphenation SCRIPT FILE                 a hyphenation dictionary, in the data folder's hyphen/
// "#" starts a comment line.
#include "platform/assets.hpp"

#include "platform/backend.hpp"

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

// An absolute path in the manifest is kept as it stands; a relative one is taken from dir.
std::string join(const std::string& dir, const std::string& file) {
    return std::filesystem::path(file).is_absolute() ? file : (std::filesystem::path(dir) / file).string();
}

void require_file(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("missing asset file: " + path);
}

}  // namespace

// Searches in manifest order, so the first of two sprites with the same name is found; -1 means
// there is none.
int asset_table::sprite_id(const std::string& name) const {
    for (auto& [id, def] : sprites)
        if (def.name == name) return id;
    return -1;
}

int asset_table::font_id(const std::string& name) const {
    for (auto& [id, def] : fonts)
        if (def.name == name) return id;
    return -1;
}

// The stream is opened from path_, because the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so path_ must stay declared before in_.
manifest_reader::manifest_reader(std::string manifest_path, std::string asset_dir, std::string font_dir)
    : path_(std::move(manifest_path)),
      asset_dir_(std::move(asset_dir)),
      font_dir_(std::move(font_dir)),
      in_(path_) {
    if (!in_) throw std::runtime_error("missing asset file: " + path_);
}

// Does not return: callers rely on the throw to stop before they use what they have just rejected.
void manifest_reader::fail(const std::string& why) const {
    throw std::runtime_error(path_ + ":" + std::to_string(number_) + ": " + why);
}

// The first layer after a sprite line opens that sprite's first frame, so a sprite of one frame
// needs no frame line. The reference lasts only until another frame or sprite is added.
std::vector<sprite_layer>& manifest_reader::current_frame() {
    if (table_.sprites.empty()) fail("a layer before any sprite");
    auto& frames = table_.sprites.back().second.frames;
    if (frames.empty()) frames.emplace_back();
    return frames.back();
}

// Reads at most the given number of lines, so that loading can be spread over several calls, and
// returns true only when it meets the end. A manifest of 5 lines read with 5 gives false, and the
// next call gives true.
bool manifest_reader::read(std::size_t lines) {
    std::string line;
    for (std::size_t n = 0; n < lines; ++n) {
        if (!std::getline(in_, line)) {
            // Only at the end is it known that no frame is still to come for the last sprite.
            for (auto& [id, def] : table_.sprites)
                if (def.frames.empty()) throw std::runtime_error(path_ + ": sprite " + def.name + " has no frame");
            return true;
        }
        ++number_;
        read_line(line);
    }
    return false;
}

void manifest_reader::read_line(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') return;
    if (kind == "font") {
        int id = 0;
        font_def def;
        if (!(words >> id >> def.name >> def.file >> def.pixel_size))
            fail("expected: font ID NAME FILE PIXELS [bold]");
        std::string style;
        if (words >> style) {
            if (style != "bold") fail("unknown font style '" + style + "'");
            def.bold = true;
        }
        def.file = join(font_dir_, def.file);
        require_file(def.file);
        table_.fonts.emplace_back(id, def);
    } else if (kind == "hyphenation") {
        hyphenation_def def;
        if (!(words >> def.script >> def.file) || (def.script != "latin" && def.script != "cyrillic"))
            fail("expected: hyphenation latin|cyrillic FILE");
        // The dictionaries lie beside the asset folder: "data/assets" leads to "data/hyphen". A
        // trailing slash would make parent_path give "data/assets" itself.
        def.file = join((std::filesystem::path(asset_dir_).parent_path() / "hyphen").string(), def.file);
        require_file(def.file);
        table_.dictionaries.push_back(def);
    } else if (kind == "sprite") {
        int id = 0;
        sprite_def def;
        if (!(words >> id >> def.name >> def.width >> def.height >> def.xorigin >> def.yorigin))
            fail("expected: sprite ID NAME WIDTH HEIGHT XORIGIN YORIGIN");
        table_.sprites.emplace_back(id, def);
    } else if (kind == "frame") {
        if (table_.sprites.empty()) fail("a frame before any sprite");
        table_.sprites.back().second.frames.emplace_back();
    } else if (kind == "svg") {
        svg_layer layer;
        if (!(words >> layer.file)) fail("expected: svg FILE [X Y W H]");
        // Must come before the next line: it fails when there is no sprite, and back() needs one.
        auto& frame = current_frame();
        const auto& def = table_.sprites.back().second;
        // The box is taken whole or not at all: with only two of the four numbers the layer still
        // covers the sprite.
        if (!(words >> layer.x >> layer.y >> layer.w >> layer.h)) {
            layer.x = layer.y = 0;
            layer.w = def.width;
            layer.h = def.height;
        }
        layer.file = join(asset_dir_, layer.file);
        require_file(layer.file);
        frame.emplace_back(layer);
    } else if (kind == "text") {
        text_layer layer;
        if (!(words >> layer.font >> layer.x >> layer.y >> layer.col >> layer.max_width))
            fail("expected: text FONT X Y COLOUR MAXWIDTH TEXT");
        // std::ws skips the blanks before the text, while those inside and after it are kept. With
        // nothing left on the line the text stays empty and is refused below.
        std::getline(words >> std::ws, layer.text);
        if (layer.text.empty()) fail("a text layer without text");
        current_frame().emplace_back(layer);
    } else {
        fail("unknown declaration '" + kind + "'");
    }
}

asset_table read_manifest(const std::string& manifest_path, const std::string& asset_dir,
                          const std::string& font_dir) {
    manifest_reader reader(manifest_path, asset_dir, font_dir);
    // With the largest possible limit one call normally reaches the end of the file.
    while (!reader.read(std::numeric_limits<std::size_t>::max())) {
    }
    return reader.take();
}

void install_assets(const asset_table& table, backend& gfx) {
    for (std::size_t n = 0; install_asset(table, gfx, n); ++n) {
    }
}

// Numbers the fonts first and the sprites after them, and returns false past the last. With 3
// fonts and 5 sprites, 0 to 2 are fonts, 3 is the first sprite and 8 ends the loop in
// install_assets.
bool install_asset(const asset_table& table, backend& gfx, std::size_t n) {
    if (n < table.fonts.size()) {
        gfx.define_font(table.fonts[n].first, table.fonts[n].second);
        return true;
    }
    n -= table.fonts.size();
    if (n >= table.sprites.size()) return false;
    gfx.define_sprite(table.sprites[n].first, table.sprites[n].second);
    return true;
}

}  // namespace platform
