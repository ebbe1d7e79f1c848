// The screen's semantics, gathered from the objects a frame draws, and written as JSON for the page.
#include "platform/semantics.hpp"

#include "json_text.hpp"
#include "platform/ads.hpp"
#include "platform/runtime.hpp"

#include <algorithm>

namespace platform {

// An empty text changes nothing, so an earlier title stays. A later title replaces title_, but the
// heading item added for the earlier one remains in the list. The text is copied into title_
// before it is moved into the item.
void semantics::title(std::string text) {
    if (text.empty()) return;
    title_ = text;
    items_.push_back({semantic_item::kind::heading, std::move(text)});
}

void semantics::heading(std::string text) {
    if (!text.empty()) items_.push_back({semantic_item::kind::heading, std::move(text)});
}

void semantics::text(std::string text) {
    if (!text.empty()) items_.push_back({semantic_item::kind::text, std::move(text)});
}

// Takes two corners and stores the first with a width and height, so the caller must give left and
// top first or the size comes out negative.
void semantics::button(std::string label, double x1, double y1, double x2, double y2) {
    if (!label.empty())
        items_.push_back({semantic_item::kind::button, std::move(label), x1, y1, x2 - x1, y2 - y1});
}

// The mask decides the area if there is one, otherwise the sprite; an object with neither adds no
// button. A negative scale mirrors the shape about its origin and swaps the edges, hence the min
// and max: x 100, origin 10, width 40 and scale -1 give edges 110 and 70, stored as x 70, width
// 40.
void semantics::button(std::string label, const object& o) {
    const int shape = o.mask_index >= 0 ? o.mask_index : o.sprite_index;
    if (shape < 0 || !has_runtime()) return;
    const sprite_info s = rt().gfx().sprite(shape);
    if (!s.exists) return;
    const double x1 = o.x - s.xorigin * o.image_xscale, x2 = x1 + s.width * o.image_xscale;
    const double y1 = o.y - s.yorigin * o.image_yscale, y2 = y1 + s.height * o.image_yscale;
    button(std::move(label), std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

namespace {

// A button is judged by its centre, so one that is partly outside can stay. On a canvas 800 wide a
// centre at 0 is inside and one at 800 is outside.
bool off_canvas(const semantic_item& i, double canvas_w, double canvas_h) {
    const double cx = i.x + i.w / 2, cy = i.y + i.h / 2;
    return i.role == semantic_item::kind::button && !(cx >= 0 && cx < canvas_w && cy >= 0 && cy < canvas_h);
}

bool reads_before(const semantic_item& a, const semantic_item& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

}  // namespace

semantics describe_screen(const runtime& r, double canvas_w, double canvas_h) {
    semantics out;
    out.canvas_w_ = canvas_w;
    out.canvas_h_ = canvas_h;
    if (advertising().showing()) {
        // The interstitial covers everything and closes on any tap.
        out.title("Реклама");
        out.button("Закрыть рекламу", 0, 0, canvas_w, canvas_h);
        return out;
    }
    for (const object* o : r.drawn_objects()) o->describe(out);
    auto& items = out.items_;
    // Done before the sort below, because erasing would invalidate the iterators that mark its
    // runs.
    std::erase_if(items, [&](const semantic_item& i) { return off_canvas(i, canvas_w, canvas_h); });
    // Sorts each unbroken run of buttons by itself, so headings and texts keep their places and no
    // button crosses them. Buttons at y 200 and 100, a text, then a button at y 50 become 100,
    // 200, the text, 50. With no button left, both searches give the end and the loop stops.
    for (auto run = items.begin(); run != items.end();) {
        const auto is_button = [](const semantic_item& i) { return i.role == semantic_item::kind::button; };
        run = std::find_if(run, items.end(), is_button);
        const auto end = std::find_if_not(run, items.end(), is_button);
        std::stable_sort(run, end, reads_before);
        run = end;
    }
    return out;
}

std::string semantics_json(const semantics& s) {
    std::string out = "{\"canvas\": [";
    json::put_number(out, s.canvas_w());
    out += ", ";
    json::put_number(out, s.canvas_h());
    out += "], \"title\": ";
    json::put_string(out, s.screen_title());
    out += ", \"items\": [";
    bool first = true;
    for (const semantic_item& i : s.items()) {
        out += first ? "\n {\"role\": " : ",\n {\"role\": ";
        first = false;
        json::put_string(out, i.role == semantic_item::kind::button    ? "button"
                              : i.role == semantic_item::kind::heading ? "heading"
                                                                       : "text");
        out += ", \"label\": ";
        json::put_string(out, i.label);
        if (i.role == semantic_item::kind::button) {
            for (const auto& [name, v] : {std::pair{"x", i.x}, {"y", i.y}, {"w", i.w}, {"h", i.h}}) {
                out += std::string(", \"") + name + "\": ";
                json::put_number(out, v);
            }
        }
        out += '}';
    }
    out += "]}";
    return out;
}

}  // namespace platform
