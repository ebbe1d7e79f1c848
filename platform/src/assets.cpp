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
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

std::string join(const std::string& dir, const std::string& file) {
    return std::filesystem::path(file).is_absolute() ? file : (std::filesystem::path(dir) / file).string();
}

void require_file(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("missing asset file: " + path);
}

}  // namespace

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

asset_table read_manifest(const std::string& manifest_path, const std::string& asset_dir,
                          const std::string& font_dir) {
    std::ifstream in(manifest_path);
    if (!in) throw std::runtime_error("missing asset file: " + manifest_path);
    asset_table table;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(manifest_path + ":" + std::to_string(number) + ": " + why);
    };
    auto current_frame = [&]() -> std::vector<sprite_layer>& {
        if (table.sprites.empty()) fail("a layer before any sprite");
        auto& frames = table.sprites.back().second.frames;
        if (frames.empty()) frames.emplace_back();
        return frames.back();
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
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
            def.file = join(font_dir, def.file);
            require_file(def.file);
            table.fonts.emplace_back(id, def);
        } else if (kind == "hyphenation") {
            hyphenation_def def;
            if (!(words >> def.script >> def.file) || (def.script != "latin" && def.script != "cyrillic"))
                fail("expected: hyphenation latin|cyrillic FILE");
            def.file = join((std::filesystem::path(asset_dir).parent_path() / "hyphen").string(), def.file);
            require_file(def.file);
            table.dictionaries.push_back(def);
        } else if (kind == "sprite") {
            int id = 0;
            sprite_def def;
            if (!(words >> id >> def.name >> def.width >> def.height >> def.xorigin >> def.yorigin))
                fail("expected: sprite ID NAME WIDTH HEIGHT XORIGIN YORIGIN");
            table.sprites.emplace_back(id, def);
        } else if (kind == "frame") {
            if (table.sprites.empty()) fail("a frame before any sprite");
            table.sprites.back().second.frames.emplace_back();
        } else if (kind == "svg") {
            svg_layer layer;
            if (!(words >> layer.file)) fail("expected: svg FILE [X Y W H]");
            auto& frame = current_frame();
            const auto& def = table.sprites.back().second;
            if (!(words >> layer.x >> layer.y >> layer.w >> layer.h)) {
                layer.x = layer.y = 0;
                layer.w = def.width;
                layer.h = def.height;
            }
            layer.file = join(asset_dir, layer.file);
            require_file(layer.file);
            frame.emplace_back(layer);
        } else if (kind == "text") {
            text_layer layer;
            if (!(words >> layer.font >> layer.x >> layer.y >> layer.col >> layer.max_width))
                fail("expected: text FONT X Y COLOUR MAXWIDTH TEXT");
            std::getline(words >> std::ws, layer.text);
            if (layer.text.empty()) fail("a text layer without text");
            current_frame().emplace_back(layer);
        } else {
            fail("unknown declaration '" + kind + "'");
        }
    }
    for (auto& [id, def] : table.sprites)
        if (def.frames.empty()) throw std::runtime_error(manifest_path + ": sprite " + def.name + " has no frame");
    return table;
}

void install_assets(const asset_table& table, backend& gfx) {
    for (std::size_t n = 0; install_asset(table, gfx, n); ++n) {
    }
}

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
