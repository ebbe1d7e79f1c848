/*
 * Answers the backend interface with arithmetic on fixed metrics and a list of records, producing
 * no pixels. Drawing goes through one helper that stamps a record with the target on top of the
 * stack, so a test can tell where it landed. Targets are map entries with a size and an alive
 * flag; freeing or losing one clears the flag but keeps the entry, and later calls test that flag.
 * Tests script input and failures through public fields and read the results from others.
 */
#include "platform/fake_backend.hpp"

#include "platform/utf8.hpp"

namespace platform {

// The reference points into calls, so it must be filled before another record is added, which may
// move the vector's storage. Fields a caller leaves alone keep the draw_call defaults.
draw_call& fake_backend::record(draw_call::kind k) {
    draw_call& c = calls.emplace_back();
    c.type = k;
    c.target = target_stack_.empty() ? -1 : target_stack_.back();
    return c;
}

// Adding an id again replaces its earlier entry.
void fake_backend::add_sprite(int id, int w, int h, double xorigin, double yorigin, int frames) {
    sprites_[id] = {true, w, h, xorigin, yorigin, frames};
}

void fake_backend::define_font(int id, const font_def& def) { fonts[id] = def; }

// Keeps only size, origin and frame count; the layers are not read, so their files need not exist.
void fake_backend::define_sprite(int id, const sprite_def& def) {
    add_sprite(id, def.width, def.height, def.xorigin, def.yorigin, static_cast<int>(def.frames.size()));
}

// Counts code points, not bytes: "né" is three bytes but two characters, so 28 pixels in font 2.
double fake_backend::text_width(int font, std::string_view utf8) {
    return static_cast<double>(utf8::length(utf8)) * char_width(font);
}

double fake_backend::line_height(int font) { return font_line_height(font); }

void fake_backend::draw_text(double x, double y, std::string_view utf8, const text_style& style) {
    draw_call& c = record(draw_call::kind::text);
    c.text = std::string(utf8);
    c.x = x, c.y = y;
    c.col = style.col, c.alpha = style.alpha, c.font = style.font;
    c.halign = style.halign, c.valign = style.valign;
}

sprite_info fake_backend::sprite(int id) {
    auto it = sprites_.find(id);
    // An unknown id gives a default sprite_info, with exists false and zero sizes, and adds
    // nothing to the map.
    return it == sprites_.end() ? sprite_info{} : it->second;
}

// Recorded as asked, even for an unknown id, and with the frame number not wrapped to the frame
// count.
void fake_backend::draw_sprite(int id, int frame, double x, double y, double xscale, double yscale, colour blend,
                               double alpha) {
    draw_call& c = record(draw_call::kind::sprite);
    c.id = id, c.frame = frame, c.x = x, c.y = y, c.xscale = xscale, c.yscale = yscale;
    c.col = blend, c.alpha = alpha;
}

void fake_backend::draw_sprite_part(int id, int frame, double left, double top, double w, double h, double x,
                                    double y, double xscale, double yscale, colour blend, double alpha) {
    draw_call& c = record(draw_call::kind::sprite_part);
    c.id = id, c.frame = frame, c.left = left, c.top = top, c.w = w, c.h = h, c.x = x, c.y = y;
    c.xscale = xscale, c.yscale = yscale, c.col = blend, c.alpha = alpha;
}

void fake_backend::fill_rect(double x1, double y1, double x2, double y2, colour col, double alpha) {
    draw_call& c = record(draw_call::kind::rect);
    c.x = x1, c.y = y1, c.x2 = x2, c.y2 = y2, c.col = col, c.alpha = alpha;
}

void fake_backend::draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) {
    draw_call& c = record(draw_call::kind::line);
    c.x = x1, c.y = y1, c.x2 = x2, c.y2 = y2, c.w = width, c.col = col, c.alpha = alpha;
}

int fake_backend::target_create(int w, int h) {
    // Set to 2, the next two calls give -1 and the third succeeds. A failed call uses up no id and
    // leaves targets_created alone.
    if (fail_target_creates > 0) {
        --fail_target_creates;
        return -1;
    }
    ++targets_created;
    const int id = next_target_++;
    targets_[id] = {w, h, true};
    return id;
}

void fake_backend::share_picture(int w, int h, double scale, const std::function<void()>& draw,
                                 const std::string& name, std::function<void(const share_outcome&)> done) {
    const int id = target_create(w, h);
    target_push(id);
    draw();
    target_pop();
    target_free(id);
    // The entry keeps the id after the target is freed, so a test can match it to the target field
    // of the recorded calls. It is added before done runs, so the callback can already find it.
    shared.push_back({name, id, scale});
    done({false, name, ""});
}

bool fake_backend::target_exists(int id) {
    auto it = targets_.find(id);
    return it != targets_.end() && it->second.alive;
}

void fake_backend::target_free(int id) {
    auto it = targets_.find(id);
    // Unknown and already freed ids pass through without effect.
    if (it != targets_.end()) it->second.alive = false;
}

bool fake_backend::target_push(int id) {
    // A dead or unknown id leaves the stack as it was, so a pop belongs only after a true result.
    if (!target_exists(id)) return false;
    target_stack_.push_back(id);
    return true;
}

void fake_backend::target_pop() {
    // Popping an empty stack does nothing, and drawing stays on the canvas.
    if (!target_stack_.empty()) target_stack_.pop_back();
}

void fake_backend::clear(colour col, double alpha) {
    draw_call& c = record(draw_call::kind::clear);
    c.col = col, c.alpha = alpha;
}

void fake_backend::draw_target(int id, double x, double y, double alpha) {
    if (!target_exists(id)) return;
    draw_call& c = record(draw_call::kind::target);
    c.id = id, c.x = x, c.y = y, c.alpha = alpha;
    // Size is copied into the record, so it stays readable after the target is freed. The check
    // above keeps operator[] from inserting an entry.
    c.w = targets_[id].w, c.h = targets_[id].h;
}

int fake_backend::target_width(int id) { return target_exists(id) ? targets_[id].w : 0; }
int fake_backend::target_height(int id) { return target_exists(id) ? targets_[id].h : 0; }

int fake_backend::sprite_from_target(int id, int, int, int w, int h, bool, double xorigin, double yorigin) {
    if (!target_exists(id)) return -1;
    // Sprite ids count up from 1000, separately from target ids. The new sprite has its own entry,
    // so it outlasts the target.
    const int sprite = next_sprite_++;
    add_sprite(sprite, w, h, xorigin, yorigin, 1);
    return sprite;
}

int fake_backend::live_targets() const {
    int n = 0;
    // Dead entries stay in the map, so its size would overcount: three created and one freed gives
    // 2.
    for (const auto& [id, t] : targets_) n += t.alive ? 1 : 0;
    return n;
}

void fake_backend::lose_all_targets() {
    for (auto& [id, t] : targets_) t.alive = false;
    // Drawing after the loss is recorded against the canvas, and pops still owed find an empty
    // stack.
    target_stack_.clear();
}

void fake_backend::poll_events(std::vector<input_event>& out) {
    // Appends, keeping what the caller already holds; clearing afterwards hands out an event once.
    out.insert(out.end(), pending_input.begin(), pending_input.end());
    pending_input.clear();
}

std::vector<draw_call> fake_backend::texts() const {
    std::vector<draw_call> out;
    for (const auto& c : calls)
        if (c.type == draw_call::kind::text) out.push_back(c);
    return out;
}

// Joins in drawing order with no separator, across the canvas and targets alike: "Hel" then "lo"
// reads "Hello".
std::string fake_backend::drawn_text() const {
    std::string out;
    for (const auto& c : calls)
        if (c.type == draw_call::kind::text) out += c.text;
    return out;
}

}  // namespace platform
