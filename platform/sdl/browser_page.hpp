#pragma once
// The browser page around the program (web/host.js), as the SDL backend and the browser host see it.
// Only in the site's build (TAROT_WEB_PAGE, cmake/web.cmake).
#include <cstdint>
#include <functional>
#include <string>

namespace platform::sdl::page {

// Puts w x h ARGB8888 pixels on the page's canvas with their top-left corner at (x, y), the rest black.
void put_pixels(const std::uint32_t* argb, int w, int h, int x, int y);
// Shows a message in the page, over the canvas, without blocking the frames.
void show_message(const std::string& text);
// After each frame: whether the program asked to quit (the page then lets the browser go back).
void frame_done(bool quitting);
// After each frame that reached the page, with the screen it showed.
void presented(const std::string& screen);
// Runs when the page has its WebGL context back after losing it.
void on_context_restored(std::function<void()> f);

}  // namespace platform::sdl::page
