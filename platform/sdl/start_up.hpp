#pragma once
// A program's start-up as steps, which a host runs in order: the window and the headless run one after
// another at once, the browser in short turns of the page's event loop, so that none holds the page.
#include "assets_ahead.hpp"
#include "platform/assets.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl_backend.hpp"

#include <functional>
#include <memory>

namespace platform::sdl {

// What start-up makes. In the browser it outlives the call that started it, which returns to the page.
struct program_parts {
    asset_table assets;
    std::unique_ptr<assets_ahead> ahead;  // the manifest and fonts, until the fonts are defined
    std::unique_ptr<sdl_backend> gfx;
    std::unique_ptr<runtime> r;  // after gfx: it draws into it
};

// Does a part of its work each call, and says whether it is finished.
using start_step = std::function<bool()>;

}  // namespace platform::sdl
