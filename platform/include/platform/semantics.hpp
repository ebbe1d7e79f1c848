#pragma once
// What a screen means to someone who cannot see it: its title, the texts it shows and each thing that can
// be tapped, with its role, its label and its rectangle. Each object says what it shows of itself
// (object::describe); a screen reader's page mirrors the whole as real elements over the canvas.
#include <string>
#include <vector>

namespace platform {

class object;
class runtime;

struct semantic_item {
    enum class kind { heading, text, button };
    kind role = kind::text;
    std::string label;                  // plain text, no markup
    double x = 0, y = 0, w = 0, h = 0;  // canvas pixels; for a button, what a tap at its centre hits
};

class semantics {
public:
    // The title of what is shown on top: a screen, or a layer over it. The topmost one given wins; it is
    // also the first heading.
    void title(std::string text);
    void heading(std::string text);
    void text(std::string text);
    void button(std::string label, double x1, double y1, double x2, double y2);
    // A button over the object's tap shape, the bounding box of its mask or sprite.
    void button(std::string label, const object& o);

    const std::string& screen_title() const { return title_; }
    double canvas_w() const { return canvas_w_; }
    double canvas_h() const { return canvas_h_; }
    const std::vector<semantic_item>& items() const { return items_; }

private:
    friend semantics describe_screen(const runtime& r, double canvas_w, double canvas_h);
    std::string title_;
    double canvas_w_ = 0, canvas_h_ = 0;
    std::vector<semantic_item> items_;
};

// The objects that are drawn now (none beneath one that covers the canvas), each describing itself in
// the order they are drawn: what lies beneath first, the topmost layer last. Within a run of buttons they
// read as a page does, row by row from the top, left to right. Buttons whose centre lies off the canvas
// (a grid's cards dragged away) are left out, as nothing can tap them; so are empty texts.
semantics describe_screen(const runtime& r, double canvas_w, double canvas_h);
// {"canvas": [720, 1280], "title": "...", "items": [{"role": "button", "label": "...", "x": 0, "y": 0, "w": 0, "h": 0}, ...]}
std::string semantics_json(const semantics& s);

}  // namespace platform
