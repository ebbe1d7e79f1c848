#pragma once
// The browser page around the program (web/host/), as the SDL backend and the browser host see it.
// Only in the site's build (TAROT_WEB_PAGE, cmake/web.cmake).
#include "platform/backend.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::sdl::page {

// Puts w x h ARGB8888 pixels on the page's canvas with their top-left corner at (x, y), the rest black.
void put_pixels(const std::uint32_t* argb, int w, int h, int x, int y);
// Shows a message in the page, over the canvas, without blocking the frames.
void show_message(const std::string& text);
// Start-up failed: the page says why in place of its loading line.
void failed(const std::string& text);
// After each frame: whether the program asked to quit (the page then lets the browser go back), and
// whether it stands at its top level, where the page holds no history entry for Back.
void frame_done(bool quitting, bool at_top_level);
// After each frame that reached the page, with the screen it showed.
void presented(const std::string& screen);
// The screen's semantics as JSON (platform/semantics.hpp), whenever they change: the page mirrors them.
void semantics(const std::string& json);
// Something for a screen reader to say now, in the page's live region.
void announce(const std::string& text);
// Hands the PNG to the system's share sheet where the browser can share files, else downloads it under
// `name`; done gets the outcome (a share the user cancelled is no error) on the frame's thread.
void share_png(const std::string& png, const std::string& name, std::function<void(const share_outcome&)> done);
// The same for a picture of w x h ARGB8888 pixels, opaque, which the browser's own encoder makes a PNG
// of, away from the frames: for a program without a thread to encode on.
void share_pixels(const std::uint32_t* argb, int w, int h, const std::string& name,
                  std::function<void(const share_outcome&)> done);
// Runs when the page has its WebGL context back after losing it.
void on_context_restored(std::function<void()> f);
// Runs `renew`, which makes the renderer again after a lost context, so that the page's canvas keeps its
// event handlers and the lost context's objects are not deleted a second time.
void renew_after_lost_context(const std::function<void()>& renew);

// The page's text box over the part (x, y, w, h) of a canvas_w x canvas_h canvas, holding `text`, until
// end_typing; what is typed there comes back as a keyboard's events (tarot_host_type).
void begin_typing(double x, double y, double w, double h, int canvas_w, int canvas_h, const std::string& text);
void end_typing();

// A download of `bytes` named `name`, of media type `type`.
void offer_file(const std::string& name, const std::string& type, std::string_view bytes);
// The page's file chooser; the bytes of the file chosen go to `chosen` at the start of a later frame
// (deliver_chosen_file), never if none is chosen.
void ask_for_file(const std::string& type, std::function<void(std::string)> chosen);
void deliver_chosen_file();

// The data folder kept by the page (browser_storage.cpp): persist() saves it, and storage()'s writes wait
// for the page's turn.
void keep_data_in_page();

}  // namespace platform::sdl::page
