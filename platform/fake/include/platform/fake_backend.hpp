#pragma once
// The test backend: fixed metrics, a recorded list of every draw call, render targets as records, a
// settable clock, scripted input. No SDL.
//
// Metrics, by font number f (any f >= 0):
//   every character (code point) is 10 + 2f pixels wide, spaces included;
//   a line is 20 + 4f pixels high.
// So in font 0 "Hello" is 50 x 20, in font 1 it is 60 x 24.
#include "platform/backend.hpp"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct draw_call {
    enum class kind { text, sprite, sprite_part, rect, line, clear, target };
    kind type = kind::text;
    std::string text;          // text calls
    int id = -1;               // sprite or target id
    int frame = 0;             // sprite frame
    double x = 0, y = 0;       // position (rect and line: first corner)
    double x2 = 0, y2 = 0;     // rect and line: second corner
    double w = 0, h = 0;       // part size (sprite_part), line width in w
    double left = 0, top = 0;  // part corner (sprite_part)
    double xscale = 1, yscale = 1;
    colour col = 0;  // text, rect, line, clear colour; sprite blend
    double alpha = 1;
    int font = 0, halign = 0, valign = 0;
    int target = -1;  // the render target drawn into, -1 for the canvas
};

class fake_backend final : public backend {
public:
    static constexpr double char_width(int font) { return 10 + 2 * font; }
    static constexpr double font_line_height(int font) { return 20 + 4 * font; }

    // A sprite of the given size without art (tests).
    void add_sprite(int id, int w, int h, double xorigin = 0, double yorigin = 0, int frames = 1);

    void define_font(int id, const font_def& def) override;
    void define_sprite(int id, const sprite_def& def) override;

    double text_width(int font, std::string_view utf8) override;
    double line_height(int font) override;
    void draw_text(double x, double y, std::string_view utf8, const text_style& style) override;
    bool prepare_text(int font, std::string_view utf8) override {
        prepared.emplace_back(font, utf8);
        return unready_lines == 0 || unready_lines-- == 0;
    }

    sprite_info sprite(int id) override;
    void draw_sprite(int id, int frame, double x, double y, double xscale, double yscale, colour blend,
                     double alpha) override;
    void draw_sprite_part(int id, int frame, double left, double top, double w, double h, double x, double y,
                          double xscale, double yscale, colour blend, double alpha) override;

    void fill_rect(double x1, double y1, double x2, double y2, colour col, double alpha) override;
    void draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) override;

    int target_create(int w, int h) override;
    bool target_exists(int id) override;
    void target_free(int id) override;
    bool target_push(int id) override;
    void target_pop() override;
    void clear(colour col, double alpha) override;
    void draw_target(int id, double x, double y, double alpha) override;
    int target_width(int id) override;
    int target_height(int id) override;
    int sprite_from_target(int id, int x, int y, int w, int h, bool smooth, double xorigin,
                           double yorigin) override;
    void lose_all_targets() override;

    void begin_frame() override {}
    void end_frame() override { ++frames_shown; }
    void poll_events(std::vector<input_event>& out) override;
    double now_ms() override { return clock_ms; }
    void open_url(std::string_view url) override { opened_urls.emplace_back(url); }
    void show_message(std::string_view text) override { messages.emplace_back(text); }
    void save_screenshot(const std::string& png_path) override { screenshots.push_back(png_path); }
    void begin_typing(double x, double y, double w, double h, std::string_view text) override {
        typing = {true, x, y, w, h, std::string(text)};
    }
    void end_typing() override { typing.shown = false; }
    bool offer_file(std::string_view name, std::string_view type, std::string_view bytes) override {
        offered_files.push_back({std::string(name), std::string(type), std::string(bytes)});
        return true;
    }
    // Draws the picture at once into a target of its own, whose draw calls stay recorded, and says it
    // was kept under its name.
    void share_picture(int w, int h, double scale, const std::function<void()>& draw, const std::string& name,
                       std::function<void(const share_outcome&)> done) override;
    bool ask_for_file(std::string_view type, std::function<void(std::string)> chosen) override {
        asked_file_type = type;
        file_chosen = std::move(chosen);
        return true;
    }

    // --- what tests set and read
    std::vector<draw_call> calls;
    std::vector<input_event> pending_input;  // handed out by the next poll_events
    std::vector<std::string> opened_urls, messages, screenshots;
    std::vector<std::pair<int, std::string>> prepared;  // prepare_text's font and line, in order
    int unready_lines = 0;  // the next n prepare_text calls say their line is not ready yet
    double clock_ms = 0;
    int frames_shown = 0;
    int targets_created = 0;
    int fail_target_creates = 0;  // the next n target_create calls give -1
    std::map<int, font_def> fonts;
    struct typing_box {
        bool shown = false;
        double x = 0, y = 0, w = 0, h = 0;
        std::string text;
    } typing;  // the last begin_typing, shown until end_typing
    struct offered_file {
        std::string name, type, bytes;
    };
    std::vector<offered_file> offered_files;
    struct shared_picture {
        std::string name;
        int target = -1;  // what its draw calls were drawn into
        double scale = 1;
    };
    std::vector<shared_picture> shared;
    std::string asked_file_type;
    std::function<void(std::string)> file_chosen;  // the last ask_for_file's: a test calls it with the bytes

    int live_targets() const;              // created, not freed and not lost (leak checks)
    std::vector<draw_call> texts() const;  // only the text calls, in order
    std::string drawn_text() const;        // every text call's text, joined
    void clear_calls() { calls.clear(); }

private:
    struct target_rec {
        int w = 0, h = 0;
        bool alive = true;
    };
    std::map<int, sprite_info> sprites_;
    std::map<int, target_rec> targets_;
    std::vector<int> target_stack_;
    int next_target_ = 1;
    int next_sprite_ = 1000;
    draw_call& record(draw_call::kind k);
};

}  // namespace platform
