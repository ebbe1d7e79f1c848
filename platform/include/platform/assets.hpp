#pragma once
// Asset descriptions: fonts and sprites composed of SVG and typeset layers, read from a manifest.
#include "platform/types.hpp"

#include <cstddef>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class backend;

struct font_def {
    std::string name;  // f_norm, f_big, ...
    std::string file;  // full path of the font file
    int pixel_size = 30;
    // Emboldened by the rasteriser. EB Garamond's own Bold has no Cyrillic, so bold text is the
    // Regular face made heavier.
    bool bold = false;
};

// An SVG file rasterised into the box (x, y, w, h) of the sprite, in sprite pixels.
struct svg_layer {
    std::string file;  // full path
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const svg_layer&) const = default;
};

// One line of text centred on (x, y) of the sprite, in a font of the font table, shrunk to max_width.
struct text_layer {
    int font = 0;
    std::string text;
    double x = 0, y = 0;
    colour col = 16777215;
    double max_width = 0;  // 0: no limit
    bool operator==(const text_layer&) const = default;
};

using sprite_layer = std::variant<svg_layer, text_layer>;

struct sprite_def {
    std::string name;
    int width = 0, height = 0;
    double xorigin = 0, yorigin = 0;
    std::vector<std::vector<sprite_layer>> frames;  // each frame: its layers, bottom first
};

// A hyphenation dictionary for the words of one script; the program hands it to the engine.
struct hyphenation_def {
    std::string script;  // "latin" or "cyrillic"
    std::string file;    // full path
};

struct asset_table {
    std::vector<std::pair<int, font_def>> fonts;
    std::vector<std::pair<int, sprite_def>> sprites;
    std::vector<hyphenation_def> dictionaries;
    int sprite_id(const std::string& name) const;  // -1 when absent
    int font_id(const std::string& name) const;
};

// Reads a manifest. Relative SVG paths are taken from asset_dir, font files from font_dir, dictionaries
// from the folder hyphen/ beside asset_dir. Every file
// named is checked to exist; a missing one throws std::runtime_error naming it.
asset_table read_manifest(const std::string& manifest_path, const std::string& asset_dir,
                          const std::string& font_dir);

// The same, a few lines at a time, for a host that spreads start-up over turns of its event loop: each
// line is read with the checks of its files, so a long manifest is no long task.
class manifest_reader {
public:
    // Throws, naming the file, when it cannot be opened.
    manifest_reader(std::string manifest_path, std::string asset_dir, std::string font_dir);
    // Reads up to `lines` more; true once the whole manifest is read. Throws as read_manifest does.
    bool read(std::size_t lines);
    asset_table take() { return std::move(table_); }

private:
    void read_line(const std::string& line);
    [[noreturn]] void fail(const std::string& why) const;
    std::vector<sprite_layer>& current_frame();

    std::string path_, asset_dir_, font_dir_;
    std::ifstream in_;
    int number_ = 0;  // of the line read last
    asset_table table_;
};

// Defines every font and sprite of the table in the backend.
void install_assets(const asset_table& table, backend& gfx);
// Defines the n-th of them, fonts first: for a host that spreads start-up over turns of its event loop.
// False when there is no n-th.
bool install_asset(const asset_table& table, backend& gfx, std::size_t n);

}  // namespace platform
