#pragma once
// Opening a program's fonts on a thread of its own, beside SDL's window and renderer set-up on the main
// thread (a GL context alone takes about a tenth of a second): FreeType's parsing of every face is then
// off the way to the first frame. The backend takes each font as it defines it.
#include "platform/assets.hpp"

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <thread>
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

class fonts_ahead {
public:
    // Starts opening them all; SDL_ttf is started here for the thread, and stopped with this.
    explicit fonts_ahead(std::vector<font_def> defs);
    ~fonts_ahead();  // waits for the thread; what was not taken is closed
    fonts_ahead(const fonts_ahead&) = delete;
    fonts_ahead& operator=(const fonts_ahead&) = delete;

    // The n-th font of those given, once the thread is done (opened now where there is no thread); an
    // empty face, with the reason, when it could not be opened.
    opened_font take(std::size_t n);

private:
    std::vector<font_def> defs_;
    std::vector<opened_font> opened_;
    bool ttf_started_ = false;
    std::thread worker_;
};

}  // namespace platform::sdl
