#pragma once
// Reading a program's manifest and opening its fonts on a thread of their own, beside SDL's display,
// window and renderer set-up on the main thread (a GL context alone takes about a tenth of a second):
// FreeType's parsing of every face is then off the way to the first frame. Start-up takes the table, then
// each font as the backend defines it.
#include "platform/assets.hpp"

#include <SDL_thread.h>
#include <SDL_ttf.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::sdl {

using font_ptr = std::unique_ptr<TTF_Font, void (*)(TTF_Font*)>;

// A font as the backend draws it: at its size, and at 64 times its size for measuring, when that fits.
struct opened_font {
    font_ptr face{nullptr, TTF_CloseFont};
    font_ptr measure{nullptr, TTF_CloseFont};
    std::string error;  // why the face could not be opened, when it could not
};

// Opens both, unhinted and without kerning (see define_font); never throws.
opened_font open_font(const font_def& def);

class assets_ahead {
public:
    // Starts reading (`read` throws as read_manifest does), then opening the table's fonts. SDL_ttf is
    // started here for the thread, and stopped with this. Where there is no thread (emscripten's wait
    // for the page's turn) each is done as it is taken.
    explicit assets_ahead(std::function<asset_table()> read);
    ~assets_ahead();  // waits for the thread; fonts not taken are closed
    assets_ahead(const assets_ahead&) = delete;
    assets_ahead& operator=(const assets_ahead&) = delete;

    // The table, once read; throws what reading threw.
    asset_table take_table();
    // The table's n-th font; an empty face, with the reason, when it could not be opened.
    opened_font take_font(std::size_t n);

private:
    void read_table();
    void open_fonts();
    void wait();  // for the thread, or reads the table now where there is none

    std::function<asset_table()> read_;
    bool read_done_ = false;
    asset_table table_;
    std::exception_ptr failed_;
    std::vector<opened_font> fonts_;
    bool ttf_started_ = false;
    // An SDL thread, not a std::thread: SDL frees what it keeps for a thread (the text of its last error,
    // set by a font that will not open) only for threads it started.
    SDL_Thread* worker_ = nullptr;
};

}  // namespace platform::sdl
