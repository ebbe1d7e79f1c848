#pragma once
// The one interface between the system and the machine: text, sprites, shapes, render targets,
// input events, the clock and system services. Implemented by platform/sdl and platform/fake.
// All coordinates are canvas pixels (origin top left, y down). Text is UTF-8.
#include "platform/assets.hpp"
#include "platform/types.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct text_style {
    int font = 0;
    colour col = 16777215;
    double alpha = 1;
    int halign = 0;  // 0 left, 1 centre, 2 right of x
    int valign = 0;  // 0 top, 1 middle, 2 bottom of the line box around y
};

struct sprite_info {
    bool exists = false;
    int width = 0, height = 0;
    double xorigin = 0, yorigin = 0;
    int frames = 0;
};

// How a picture handed to the user ended: kept where `where` says, cancelled by the user (no error),
// or failed for the reason in `error`, in the system's words where it gave them.
struct share_outcome {
    bool cancelled = false;
    std::string where;  // a path, or empty when the system's share sheet took it
    std::string error;
};

struct input_event {
    enum class kind { press, move, release, key_down, key_up, text, quit, targets_lost };
    kind type = kind::move;
    double x = 0, y = 0;  // canvas coordinates, for pointer events
    int key = 0;          // system key code (8 Back, 9 Tab, 13 Enter, 112 F1, ...) for key events
    std::string text;     // typed text, for text events
};

class backend {
public:
    virtual ~backend() = default;

    // --- assets (start-up). Both throw std::runtime_error naming the file when it cannot be read.
    virtual void define_font(int id, const font_def& def) = 0;
    virtual void define_sprite(int id, const sprite_def& def) = 0;

    // --- text. Kerning is off, so the width of a string is the sum of the widths of its characters.
    virtual double text_width(int font, std::string_view utf8) = 0;  // one line; "#" is not special here
    virtual double line_height(int font) = 0;                        // height of one line of text
    virtual void draw_text(double x, double y, std::string_view utf8, const text_style& style) = 0;
    // The line will be drawn in the font soon: a backend may ready its glyphs now, outside any frame, a part
    // a call so that none is long. True once it is all ready; until then the caller calls again.
    virtual bool prepare_text(int /*font*/, std::string_view /*utf8*/) { return true; }

    // --- sprites. frame is taken modulo the frame count. Unknown ids draw nothing.
    virtual sprite_info sprite(int id) = 0;
    // The frame of the sprite will be drawn at `scale` soon: a backend may compose it ahead, while idle.
    virtual void prepare_sprite(int /*id*/, int /*frame*/, double /*scale*/) {}
    virtual void draw_sprite(int id, int frame, double x, double y, double xscale, double yscale, colour blend,
                             double alpha) = 0;
    // The part (left, top, w, h) of the frame, in sprite pixels, its top-left corner at (x, y).
    virtual void draw_sprite_part(int id, int frame, double left, double top, double w, double h, double x,
                                  double y, double xscale, double yscale, colour blend, double alpha) = 0;

    // --- shapes
    virtual void fill_rect(double x1, double y1, double x2, double y2, colour col, double alpha) = 0;
    virtual void draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) = 0;

    // --- render targets. Ids are never reused. create gives -1 when no target can be made.
    virtual int target_create(int w, int h) = 0;
    virtual bool target_exists(int id) = 0;
    virtual void target_free(int id) = 0;  // harmless on a lost or freed id
    virtual bool target_push(int id) = 0;  // draw into it until the matching pop; false if it does not exist
    virtual void target_pop() = 0;
    virtual void clear(colour col, double alpha) = 0;  // the current draw target
    virtual void draw_target(int id, double x, double y, double alpha) = 0;
    virtual int target_width(int id) = 0;  // 0 when it does not exist
    virtual int target_height(int id) = 0;
    // A new sprite (a fresh id) holding a copy of the part (x, y, w, h) of the target; -1 on failure.
    virtual int sprite_from_target(int id, int x, int y, int w, int h, bool smooth, double xorigin,
                                   double yorigin) = 0;
    // Marks every render target lost, as the renderer does on a device reset.
    virtual void lose_all_targets() = 0;

    // --- frames, input, clock, services
    virtual void begin_frame() = 0;  // clears the canvas
    virtual void end_frame() = 0;    // shows it (or keeps it, headless)
    // Whether the last frame was drawn and shown: a backend may skip a frame that would show what is
    // already on screen.
    virtual bool frame_presented() const { return true; }
    // Whether the last frame drew all of its art: false while some of it, still being made away from the
    // frame, was stood in for or left out.
    virtual bool frame_complete() const { return true; }
    // Appends the events that arrived since the last call.
    virtual void poll_events(std::vector<input_event>& out) = 0;
    virtual double now_ms() = 0;  // milliseconds since start
    virtual void open_url(std::string_view url) = 0;
    virtual void show_message(std::string_view text) = 0;  // modal; logged when headless
    // Writes the last finished frame as a PNG. Throws std::runtime_error naming the file on failure.
    virtual void save_screenshot(const std::string& png_path) = 0;

    // --- pictures for the user to keep or share
    // The scale of the output: canvas pixels to the device's pixels.
    virtual double output_scale() const { return 1; }
    // Runs draw now, its drawing kept for a picture of w x h canvas pixels at `scale` and never shown (a
    // render target it draws must live until the picture is made);
    // then draws that picture, encodes it as a PNG and hands it to the user under the file name `name` (no
    // folder): in a window into the user's pictures folder, headless into the data folder only, in the
    // browser to the system's share sheet or as a download. Where art is composed in the background, no
    // frame waits for the picture's art, its drawing or its encoding. done runs on the frame's thread, at
    // the start of a later frame.
    virtual void share_picture(int /*w*/, int /*h*/, double /*scale*/, const std::function<void()>& /*draw*/,
                               const std::string& /*name*/, std::function<void(const share_outcome&)> done) {
        done({false, "", "sharing is not available here"});
    }

    // --- typing. A screen that takes typed text says so while it does, with the part of the canvas where
    // the text is drawn and the text so far. A phone's keyboard comes up only for a text field of the
    // page, so there the page lays a see-through box over that part; what is typed into it arrives as from
    // a keyboard: text events, and Backspace and Enter as key events. Elsewhere typed text arrives anyway.
    // While typing, Backspace arrives as key_erase, not as Back: Escape and the phone's Back stay Back.
    virtual void begin_typing(double /*x*/, double /*y*/, double /*w*/, double /*h*/, std::string_view /*text*/) {}
    virtual void end_typing() {}

    // --- files handed to the user and taken from them, where the system has no other way (the browser's
    // download and upload; natively the programs take file names). Each gives false where it is not
    // offered, and then nothing happens.
    // Offers `bytes` to keep as a file named `name` (`type` is its media type, such as application/json).
    virtual bool offer_file(std::string_view /*name*/, std::string_view /*type*/, std::string_view /*bytes*/) {
        return false;
    }
    // Asks the user for a file of `type`; `chosen` gets its bytes in a later frame, or never if the user
    // chooses none.
    virtual bool ask_for_file(std::string_view /*type*/, std::function<void(std::string)> /*chosen*/) {
        return false;
    }
};

}  // namespace platform
