// The frame loop: input, timers, updates, draws, then a pending change of screen.
#include "platform/runtime.hpp"

#include "platform/ads.hpp"
#include "platform/draw.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {
runtime* running = nullptr;

// Runs a handler with `who` as the current object, so that drawing knows whose animation frame to use.
template <class F>
void as_current(object*& current, object* who, F&& f) {
    object* outer = current;
    current = who;
    f();
    current = outer;
}
}  // namespace

runtime& rt() {
    assert(running && "no runtime");
    return *running;
}
bool has_runtime() { return running != nullptr; }

// ---------------------------------------------------------------- objects

bool object::contains(double px, double py) const {
    const int shape = mask_index >= 0 ? mask_index : sprite_index;
    if (shape < 0 || !has_runtime()) return false;
    const sprite_info s = rt().gfx().sprite(shape);
    if (!s.exists) return false;
    const double x1 = x - s.xorigin * image_xscale, x2 = x1 + s.width * image_xscale;
    const double y1 = y - s.yorigin * image_yscale, y2 = y1 + s.height * image_yscale;
    return px >= std::min(x1, x2) && px <= std::max(x1, x2) && py >= std::min(y1, y2) && py <= std::max(y1, y2);
}

void object::destroy() {
    if (!alive_) return;
    alive_ = false;
    on_destroy();
}

runtime::runtime(backend& gfx) : gfx_(gfx) {
    if (running) throw std::logic_error("only one runtime may run at a time");
    running = this;
    set_backend(&gfx);
}

runtime::~runtime() {
    for (auto& o : objects_) o->destroy();
    objects_.clear();
    running = nullptr;
}

void runtime::adopt(std::unique_ptr<object> obj, double x, double y) {
    object* raw = obj.get();
    raw->x = x;
    raw->y = y;
    raw->serial_ = next_serial_++;
    objects_.push_back(std::move(obj));
    as_current(current_object_, raw, [&] { raw->on_create(); });
}

bool runtime::holds(const object* o) const {
    return std::any_of(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o && p->alive(); });
}

object* runtime::resolve(const object_ref& ref) const {
    if (!ref.ptr) return nullptr;
    for (auto& o : objects_)
        if (o.get() == ref.ptr) return o->alive() && o->serial_ == ref.serial ? o.get() : nullptr;
    return nullptr;
}

// Calls f on every live object born before the serial, in creation order. Objects may be created or
// destroyed meanwhile: new ones are appended (and skipped), dead ones stay in place until sweep.
template <class F>
void runtime::each_live(std::uint64_t born_before, F&& f) {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        object* o = objects_[i].get();
        if (o->alive() && o->serial_ < born_before) as_current(current_object_, o, [&] { f(*o); });
    }
}

void runtime::sweep() {
    std::erase_if(objects_, [](auto& o) { return !o->alive(); });
}

// ---------------------------------------------------------------- screens

void runtime::add_screen(std::string name, std::function<void()> place) {
    screens_.push_back({std::move(name), std::move(place)});
}

static int index_of(const std::vector<screen_def>& screens, const std::string& name) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].name == name) return static_cast<int>(i);
    return -1;
}

void runtime::start(const std::string& first_screen) {
    begin(first_screen);
    do_work(std::numeric_limits<double>::infinity());
}

void runtime::begin(const std::string& first_screen) {
    current_ = index_of(screens_, first_screen);
    if (current_ < 0) throw std::invalid_argument("no screen named " + first_screen);
    if (screens_[static_cast<std::size_t>(current_)].place) screens_[static_cast<std::size_t>(current_)].place();
}

void runtime::goto_screen(const std::string& name) {
    const int i = index_of(screens_, name);
    assert(i >= 0 && "unknown screen");
    if (i >= 0) pending_ = i;
}

void runtime::goto_next() {
    if (current_ + 1 < screen_count()) pending_ = current_ + 1;
}

void runtime::goto_previous() {
    if (current_ > 0) pending_ = current_ - 1;
}

const std::string& runtime::screen_name() const {
    static const std::string none;
    return current_ < 0 ? none : screens_[static_cast<std::size_t>(current_)].name;
}

bool runtime::screen_is_last() const { return current_ == screen_count() - 1; }

void runtime::change_screen() {
    if (pending_ < 0) return;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        object* o = objects_[i].get();
        as_current(current_object_, o, [&] { o->destroy(); });
    }
    sweep();
    current_ = pending_;
    pending_ = -1;
    at_top_level_ = false;  // until the new screen's objects say otherwise, from their creation on
    unpaced_ = false;
    if (auto& place = screens_[static_cast<std::size_t>(current_)].place) place();
}

// ---------------------------------------------------------------- input

void runtime::push_event(input_event e) { queue_.push_back(std::move(e)); }

bool runtime::key_pressed(int key) const {
    return std::find(keys_pressed_.begin(), keys_pressed_.end(), key) != keys_pressed_.end();
}

bool runtime::key_held(int key) const {
    return std::find(keys_down_.begin(), keys_down_.end(), key) != keys_down_.end();
}

void runtime::deliver(const input_event& e) {
    using k = input_event::kind;
    const std::uint64_t born_before = next_serial_;
    switch (e.type) {
        case k::move:
            pointer_x_ = e.x, pointer_y_ = e.y;
            break;
        case k::press:
            pointer_x_ = e.x, pointer_y_ = e.y;
            pointer_held_ = pointer_pressed_ = true;
            each_live(born_before, [](object& o) { o.on_press(); });
            break;
        case k::release:
            pointer_x_ = e.x, pointer_y_ = e.y;
            pointer_held_ = false;
            pointer_released_ = true;
            // Taps first, so a tap still sees what the release handlers are about to clear.
            each_live(born_before, [&](object& o) {
                if (o.contains(e.x, e.y)) o.on_tap();
            });
            each_live(born_before, [](object& o) { o.on_release(); });
            break;
        case k::key_down:
            if (!key_held(e.key)) keys_down_.push_back(e.key);
            keys_pressed_.push_back(e.key);
            each_live(born_before, [&](object& o) { o.on_key_press(e.key); });
            break;
        case k::key_up:
            std::erase(keys_down_, e.key);
            each_live(born_before, [&](object& o) { o.on_key_release(e.key); });
            break;
        case k::text:
            typed_text_ += e.text;
            break;
        case k::quit:
            quit_ = true;
            break;
        case k::targets_lost:
            break;
    }
}

// ---------------------------------------------------------------- frames

// Screens sample the pointer once a frame, in their updates, and a release ends what they track. So a
// frame that saw both the press and the release of a gesture (a slow frame, a quick swipe) would read it
// as a tap, and one that saw the last move and the release would drop that move. A frame therefore takes
// its events up to, not including, a second pointer edge (press or release) or a release after a move;
// that event and all after it wait for the next frame, in order.
std::vector<input_event> take_frame_events(std::vector<input_event>& queue) {
    using k = input_event::kind;
    bool edge = false, moved = false;
    const auto held_back = std::find_if(queue.begin(), queue.end(), [&](const input_event& e) {
        if (e.type == k::move) moved = true;
        if (e.type != k::press && e.type != k::release) return false;
        if (edge || (e.type == k::release && moved)) return true;
        edge = true;
        return false;
    });
    std::vector<input_event> now(std::make_move_iterator(queue.begin()), std::make_move_iterator(held_back));
    queue.erase(queue.begin(), held_back);
    return now;
}

std::vector<object*> runtime::drawn_objects() const {
    std::vector<object*> order;
    order.reserve(objects_.size());
    for (auto& o : objects_)
        if (o->alive()) order.push_back(o.get());
    std::stable_sort(order.begin(), order.end(), [](object* a, object* b) { return a->depth > b->depth; });
    const auto cover = std::find_if(order.rbegin(), order.rend(), [](object* o) { return o->covers_canvas; });
    if (cover != order.rend()) order.erase(order.begin(), std::prev(cover.base()));
    return order;
}

bool runtime::do_work(double budget_ms) {
    const double begun = gfx_.now_ms(), until = begun + budget_ms;
    // A piece is taken to cost what the one before it did: it waits for the next turn when that would
    // overrun this one. The first piece of a turn always runs, so that the work goes on.
    for (double now = begun, last = 0; !work_.empty();) {
        if (now > begun && now + last > until) break;
        const std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        work();
        const double then = gfx_.now_ms();
        last = then - now;
        now = then;
        if (now >= until) break;
    }
    return work_.empty();
}

void runtime::run_frame() {
    frame_unpaced_ = unpaced_;  // as the frame began: its change of screen clears unpaced_
    do_work(std::numeric_limits<double>::infinity());
    for (const auto& service : services_) service();
    if (lose_every_ > 0 && frames_ > 0 && frames_ % static_cast<std::uint64_t>(lose_every_) == 0)
        gfx_.lose_all_targets();
    pointer_pressed_ = pointer_released_ = false;
    keys_pressed_.clear();
    gfx_.poll_events(queue_);
    std::vector<input_event> events = take_frame_events(queue_);

    ads& ad = advertising();
    ad.tick(gfx_.now_ms());
    for (const auto& e : events) {
        if (!ad.showing()) {
            deliver(e);
            continue;
        }
        // While an interstitial covers the app it takes the input: a tap or Back closes it.
        using k = input_event::kind;
        if (e.type == k::press || e.type == k::move || e.type == k::release) pointer_x_ = e.x, pointer_y_ = e.y;
        if (e.type == k::release || (e.type == k::key_up && e.key == key_back)) {
            pointer_held_ = false;
            ad.dismiss();
        }
        if (e.type == k::quit) quit_ = true;
    }
    sweep();

    const std::uint64_t born_before = next_serial_;
    each_live(born_before, [](object& o) {
        for (int i = 0; i < object::timer_count; ++i) {
            int& t = o.timers_[static_cast<std::size_t>(i)];
            if (t > 0 && --t == 0) {
                t = -1;
                if (o.alive()) o.on_timer(i);
            }
        }
    });
    sweep();

    each_live(next_serial_, [](object& o) { o.on_update(); });
    sweep();

    gfx_.begin_frame();
    for (object* o : drawn_objects())
        if (o->alive()) as_current(current_object_, o, [&] { o->on_draw(); });
    if (ad.showing()) ad.draw();
    gfx_.end_frame();
    sweep();

    change_screen();
    ++frames_;
}

}  // namespace platform
