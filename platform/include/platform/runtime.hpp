#pragma once
// The 2D runtime: objects with handlers, screens in a fixed order, frames, input, timers.
//
// One frame runs these phases in order:
//   1. input events in arrival order; a release is delivered first as a tap to each object whose shape
//      holds the pointer, then as a release to every object. A frame sees at most one pointer edge
//      (press or release), and no release after a move: such an edge and every event after it wait
//      for the next frame (see take_frame_events);
//   2. timers, which count down by one and fire when they reach zero;
//   3. updates, in creation order;
//   4. draws, by depth: higher depth first, so lower depth ends on top; ties in creation order; objects
//      beneath the topmost one that covers the canvas are skipped;
//   5. a pending change of screen: the old screen's objects are destroyed, the new screen's placed.
// An object created during an event does not receive that event. A destroyed object receives nothing
// more; it is removed once the phase that destroyed it ends.
#include "platform/backend.hpp"
#include "platform/fields.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

constexpr int key_back = 8;
constexpr int key_tab = 9;
constexpr int key_enter = 13;
constexpr int key_f1 = 112;
// Backspace while a screen takes typed text (backend::begin_typing): a character taken back, not Back.
constexpr int key_erase = 127;

class semantics;

class object {
public:
    virtual ~object() = default;

    double x = 0, y = 0;
    int depth = 0;
    int sprite_index = -1;  // drawn sprite; also the shape unless mask_index is set
    int mask_index = -1;    // the shape for taps, when it differs from the sprite
    double image_index = 0;
    double image_xscale = 1, image_yscale = 1;
    // Draws an opaque picture over the whole canvas first: what lies beneath it is hidden, so it is not
    // drawn at all (layers over a screen cost no more than the screen alone).
    bool covers_canvas = false;

    virtual void on_create() {}
    virtual void on_update() {}
    virtual void on_draw() {}
    virtual void on_press() {}    // the pointer went down anywhere
    virtual void on_release() {}  // the pointer went up anywhere
    virtual void on_tap() {}      // the pointer went up over this object's shape
    virtual void on_key_press(int /*key*/) {}
    virtual void on_key_release(int /*key*/) {}
    virtual void on_timer(int /*index*/) {}
    virtual void on_destroy() {}

    // For the scene dump: the type's name and its own fields, each declared once here.
    virtual const char* type_name() const { return "object"; }
    virtual void fields(field_writer& /*out*/) const {}
    // For a screen reader: the title, texts and tappable things this object shows (platform/semantics.hpp).
    virtual void describe(semantics& /*out*/) const {}

    // The shape: the bounding box of the mask (or sprite) at the object's position and scale.
    virtual bool contains(double px, double py) const;

    static constexpr int timer_count = 12;
    void set_timer(int index, int frames) { timers_.at(static_cast<std::size_t>(index)) = frames; }
    int timer(int index) const { return timers_.at(static_cast<std::size_t>(index)); }

    void destroy();
    bool alive() const { return alive_; }
    std::uint64_t serial() const { return serial_; }

private:
    friend class runtime;
    std::array<int, timer_count> timers_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool alive_ = true;
    std::uint64_t serial_ = 0;
};

// A reference to an object that knows when the object has ended, even if a later object takes its place
// in memory: it holds the object's serial, which is never reused.
struct object_ref {
    object* ptr = nullptr;
    std::uint64_t serial = 0;

    object_ref() = default;
    object_ref(object* o) : ptr(o), serial(o ? o->serial() : 0) {}  // NOLINT: converts like a pointer
    bool empty() const { return ptr == nullptr; }
};

struct screen_def {
    std::string name;
    std::function<void()> place;  // creates the screen's placed objects
};

class runtime {
public:
    explicit runtime(backend& gfx);
    ~runtime();
    runtime(const runtime&) = delete;
    runtime& operator=(const runtime&) = delete;

    backend& gfx() { return gfx_; }

    // --- screens
    void add_screen(std::string name, std::function<void()> place);
    // Places the first screen's objects and does the work they ask for before the first frame.
    void start(const std::string& first_screen);
    // Places them only, for a host that spreads that work over turns of its event loop (do_work).
    void begin(const std::string& first_screen);
    void goto_screen(const std::string& name);  // at the end of the frame
    void goto_next();
    void goto_previous();
    int screen_index() const { return current_; }
    const std::string& screen_name() const;
    bool screen_is_last() const;
    int screen_count() const { return static_cast<int>(screens_.size()); }

    // --- objects
    template <class T, class... Args>
    T* create(double x, double y, Args&&... args) {
        auto obj = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = obj.get();
        adopt(std::move(obj), x, y);
        return raw;
    }
    template <class T>
    int count() const {
        int n = 0;
        for (auto& o : objects_)
            if (o->alive() && dynamic_cast<T*>(o.get())) ++n;
        return n;
    }
    template <class T>
    bool exists() const {
        return count<T>() > 0;
    }
    template <class T>
    T* nth(int i) const {  // nullptr when there are fewer
        for (auto& o : objects_)
            if (o->alive())
                if (auto* t = dynamic_cast<T*>(o.get()); t && i-- == 0) return t;
        return nullptr;
    }
    template <class T>
    T* find() const {
        return nth<T>(0);
    }
    template <class T>
    void destroy_all() {
        for (auto& o : objects_)
            if (o->alive() && dynamic_cast<T*>(o.get())) o->destroy();
    }
    bool holds(const object* o) const;  // o is alive in this runtime
    // The referenced object while it lives, else nullptr; never follows a reference to an ended object.
    object* resolve(const object_ref& ref) const;
    template <class T>
    T* resolve(const object_ref& ref) const {
        return dynamic_cast<T*>(resolve(ref));
    }
    object* current() const { return current_object_; }  // whose handler runs now

    // --- input
    void push_event(input_event e);  // queued for the next frame (or a later one, see take_frame_events)
    double pointer_x() const { return pointer_x_; }
    double pointer_y() const { return pointer_y_; }
    bool pointer_held() const { return pointer_held_; }
    bool pointer_pressed() const { return pointer_pressed_; }    // this frame
    bool pointer_released() const { return pointer_released_; }  // this frame
    bool key_pressed(int key) const;                             // went down this frame
    bool key_held(int key) const;
    std::string& typed_text() { return typed_text_; }

    // --- services that outlive screens: f runs at the start of every frame, before its input
    void each_frame(std::function<void()> f) { services_.push_back(std::move(f)); }

    // --- work to do before the next frame (start-up's content, the journal's file), in the order asked.
    // A host may spread it over turns of its event loop, so that none is long (the browser does); the
    // next frame runs only once it is all done.
    void before_next_frame(std::function<void()> work) { work_.push_back(std::move(work)); }
    // Does that work, in order, until none is left (true) or `budget_ms` of the backend's clock passed,
    // or the next piece, taken to cost what the last one did, would overrun it.
    bool do_work(double budget_ms);

    // --- the program's globals, for the scene dump
    void set_globals(std::function<void(field_writer&)> describe) { globals_ = std::move(describe); }
    void describe_globals(field_writer& out) const {
        if (globals_) globals_(out);
    }
    // The live objects that a frame draws, in drawing order: none beneath the topmost one that covers
    // the canvas.
    std::vector<object*> drawn_objects() const;
    // Something a screen reader should say now, as it happens ("Позиция 2: Смерть"); the host takes them.
    void announce(std::string text) { announcements_.push_back(std::move(text)); }
    std::vector<std::string> take_announcements() { return std::exchange(announcements_, {}); }
    // Live objects in creation order (the dump walks them).
    template <class F>
    void each_object(F&& f) const {
        for (auto& o : objects_)
            if (o->alive()) f(static_cast<const object&>(*o));
    }

    // --- frames
    void run_frame();  // input, timers, updates, draws, screen change; draws into the backend
    std::uint64_t frame_count() const { return frames_; }
    bool quit_requested() const { return quit_; }
    void request_quit() { quit_ = true; }
    // The program stands at its top level, where Back changes nothing: hosts then let the system's Back
    // act as it does for any page (the browser leaves the page). A change of screen clears it.
    bool at_top_level() const { return at_top_level_; }
    void set_at_top_level(bool at_top) { at_top_level_ = at_top; }
    // This screen's frames need not wait for the display: start-up's, which only lead to the next screen,
    // come one after another as soon as each is drawn. A change of screen clears it.
    void set_unpaced(bool unpaced) { unpaced_ = unpaced; }
    bool frame_was_unpaced() const { return frame_unpaced_; }  // the frame just run was such a frame
    // Loses every render target before every n-th frame, as a device reset does (tests); 0 never.
    void lose_targets_every(int n) { lose_every_ = n > 0 ? n : 0; }

private:
    void adopt(std::unique_ptr<object> obj, double x, double y);
    void deliver(const input_event& e);
    void sweep();
    void change_screen();
    template <class F>
    void each_live(std::uint64_t born_before, F&& f);

    backend& gfx_;
    std::vector<screen_def> screens_;
    int current_ = -1;
    int pending_ = -1;
    std::vector<std::unique_ptr<object>> objects_;
    std::uint64_t next_serial_ = 1;
    object* current_object_ = nullptr;
    std::vector<input_event> queue_;
    double pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_held_ = false, pointer_pressed_ = false, pointer_released_ = false;
    std::vector<int> keys_down_, keys_pressed_;
    std::string typed_text_;
    std::uint64_t frames_ = 0;
    int lose_every_ = 0;
    bool quit_ = false;
    bool at_top_level_ = false;
    bool unpaced_ = false, frame_unpaced_ = false;
    std::function<void(field_writer&)> globals_;
    std::vector<std::function<void()>> services_;
    std::deque<std::function<void()>> work_;
    std::vector<std::string> announcements_;
};

// Removes from the queue and returns the events of one frame: all of them up to, not including, the
// second pointer edge (press or release) or a release that follows a move. What is left stays queued in
// arrival order. So the updates of a frame see at most one edge, and the pointer where it was last moved
// while still held before it is lifted.
std::vector<input_event> take_frame_events(std::vector<input_event>& queue);

// The runtime of the running program; set by its constructor, cleared by its destructor.
runtime& rt();
bool has_runtime();

}  // namespace platform
