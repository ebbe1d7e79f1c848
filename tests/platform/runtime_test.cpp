// The frame model, played through scripted input on the fake backend.
#include "platform/runtime.hpp"
#include "platform/fake_backend.hpp"
#include "platform/script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<std::string> journal;

// An object that writes every handler it receives into the journal, under its name.
struct probe : object {
    std::string name;
    explicit probe(std::string n, int shape_sprite = -1) : name(std::move(n)) { sprite_index = shape_sprite; }
    void log(const std::string& what) { journal.push_back(name + ":" + what); }
    void on_create() override { log("create"); }
    void on_update() override { log("update"); }
    void on_draw() override { log("draw"); }
    void on_press() override { log("press"); }
    void on_release() override { log("release"); }
    void on_tap() override { log("tap"); }
    void on_key_press(int key) override { log("keydown" + std::to_string(key)); }
    void on_key_release(int key) override { log("keyup" + std::to_string(key)); }
    void on_timer(int i) override { log("timer" + std::to_string(i)); }
    void on_destroy() override { log("destroy"); }
};

struct runtime_fixture : ::testing::Test {
    fake_backend gfx;
    runtime r{gfx};
    void SetUp() override {
        journal.clear();
        gfx.add_sprite(1, 100, 100, 50, 50);  // a 100 x 100 shape around the object's position
        r.add_screen("first", [] {});
        r.add_screen("second", [this] { r.create<probe>(0, 0, "placed"); });
        r.start("first");
    }
    void play(const std::string& script) {
        play_script(r, parse_script(script), [](const std::string&) {});
    }
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.rfind(prefix, 0) == 0) out.push_back(j);
        return out;
    }
};

// A button that hides the layer below on a tap, and a layer that closes on any release.
struct swipe_layer : probe {
    bool swipe = true;
    swipe_layer() : probe("layer") {}
    void on_release() override {
        log("release swipe=" + std::to_string(swipe));
        swipe = false;
    }
};
struct swipe_card : probe {
    swipe_layer* layer;
    explicit swipe_card(swipe_layer* l) : probe("card", 1), layer(l) {}
    void on_tap() override { log("tap swipe=" + std::to_string(layer->swipe)); }
};

}  // namespace

TEST_F(runtime_fixture, tap_comes_before_every_release_handler_of_the_same_touch) {
    auto* layer = r.create<swipe_layer>(0, 0);  // created first, so it would be first in creation order
    r.create<swipe_card>(200, 200, layer);
    journal.clear();
    play("tap 200 200");
    EXPECT_EQ(only("card:tap"), std::vector<std::string>{"card:tap swipe=1"});
    auto taps_and_releases = journal;
    std::erase_if(taps_and_releases, [](auto& s) {
        return s.find("tap") == std::string::npos && s.find("release") == std::string::npos;
    });
    ASSERT_EQ(taps_and_releases.size(), 3u);
    EXPECT_EQ(taps_and_releases[0], "card:tap swipe=1");
}

TEST_F(runtime_fixture, a_tap_needs_the_release_over_the_shape) {
    r.create<probe>(200, 200, "button", 1);
    play("tap 251 200\ntap 250 250\ntap 149 200");  // just outside, on the corner, just outside
    EXPECT_EQ(only("button:tap").size(), 1u);
    EXPECT_EQ(only("button:release").size(), 3u);
}

namespace {
// Creates a child on every press and on every release; the child must not see the event that made it.
struct spawner : probe {
    spawner() : probe("spawner") {}
    void on_press() override { rt().create<probe>(0, 0, "child", 1); }
    void on_release() override { rt().create<probe>(0, 0, "late", 1); }
};
}  // namespace

TEST_F(runtime_fixture, an_object_made_during_an_event_misses_that_event_but_gets_the_rest_of_the_frame) {
    r.create<spawner>(0, 0);
    journal.clear();
    play("press 0 0");
    EXPECT_EQ(only("child:press").size(), 0u);
    EXPECT_EQ(only("child:update").size(), 1u);
    EXPECT_EQ(only("child:draw").size(), 1u);
    play("release");
    // The first child takes the tap and the release of this touch; the one made by the release does not.
    EXPECT_EQ(only("child:tap").size(), 1u);
    EXPECT_EQ(only("child:release").size(), 1u);
    EXPECT_EQ(only("late:tap").size(), 0u);
    EXPECT_EQ(only("late:release").size(), 0u);
}

namespace {
struct destroys_on_tap : probe {
    destroys_on_tap() : probe("victim", 1) {}
    void on_tap() override {
        log("tap");
        destroy();
    }
};
struct destroys_others : probe {
    destroys_others() : probe("killer") {}
    void on_press() override { rt().destroy_all<destroys_on_tap>(); }
};
}  // namespace

TEST_F(runtime_fixture, a_destroyed_object_receives_nothing_more) {
    r.create<destroys_on_tap>(0, 0);
    play("tap 0 0\nwait 1");
    EXPECT_EQ(only("victim:tap").size(), 1u);
    EXPECT_EQ(only("victim:release").size(), 0u) << "destroyed by its tap, so no release";
    EXPECT_EQ(only("victim:destroy").size(), 1u);
    EXPECT_FALSE(r.exists<destroys_on_tap>());

    journal.clear();
    r.create<destroys_others>(0, 0);
    r.create<destroys_on_tap>(0, 0);
    journal.clear();
    play("press 0 0");
    EXPECT_EQ(only("victim:press").size(), 0u) << "destroyed earlier in the same event";
    EXPECT_EQ(only("victim:update").size(), 0u);
    EXPECT_EQ(only("victim:draw").size(), 0u);
}

namespace {
struct leaves_on_update : probe {
    leaves_on_update() : probe("leaver") {}
    void on_update() override {
        log("update screen=" + rt().screen_name());
        rt().goto_screen("second");
    }
    void on_draw() override { log("draw screen=" + rt().screen_name()); }
};
}  // namespace

TEST_F(runtime_fixture, a_change_of_screen_takes_effect_at_the_end_of_the_frame) {
    r.create<leaves_on_update>(0, 0);
    journal.clear();
    r.run_frame();
    const std::vector<std::string> expected = {"leaver:update screen=first", "leaver:draw screen=first",
                                               "leaver:destroy", "placed:create"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(r.screen_name(), "second");
    EXPECT_FALSE(r.exists<leaves_on_update>());
    EXPECT_EQ(r.count<probe>(), 1);
}

// Start-up's frames, unpaced, lead to the next screen: the host reads it after each frame, so the frame
// that changes screen still counts as unpaced, and only the new screen's frames wait for the display.
TEST_F(runtime_fixture, unpaced_frames_last_to_the_end_of_their_screen) {
    r.set_unpaced(true);
    r.run_frame();
    EXPECT_TRUE(r.frame_was_unpaced());
    r.create<leaves_on_update>(0, 0);
    r.run_frame();
    EXPECT_EQ(r.screen_name(), "second");
    EXPECT_TRUE(r.frame_was_unpaced()) << "the frame that changed screen began unpaced";
    r.run_frame();
    EXPECT_FALSE(r.frame_was_unpaced()) << "the change of screen cleared it";
}

TEST_F(runtime_fixture, back_arrives_as_the_release_of_key_8) {
    r.create<probe>(0, 0, "screen");
    journal.clear();
    play("key 8");
    EXPECT_EQ(only("screen:key"), (std::vector<std::string>{"screen:keydown8", "screen:keyup8"}));
    EXPECT_TRUE(r.key_pressed(key_back));
    EXPECT_FALSE(r.key_held(key_back));
}

namespace {
struct timed : probe {
    timed() : probe("timed") {}
    void on_create() override { set_timer(0, 2); }
};
}  // namespace

TEST_F(runtime_fixture, a_two_frame_timer_fires_before_the_updates_of_the_second_frame) {
    r.create<probe>(0, 0, "early");
    r.create<timed>(0, 0);
    journal.clear();
    r.run_frame();
    EXPECT_TRUE(only("timed:timer").empty());
    journal.clear();
    r.run_frame();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "timed:timer0") << "before the update of an object made earlier";
    EXPECT_EQ(journal[1], "early:update");
    journal.clear();
    r.run_frame();
    EXPECT_TRUE(only("timed:timer").empty()) << "fires once";
}

// Work asked for before the next frame runs in the order asked, work it asks for after the rest. A host
// may spread it over turns with a budget of its clock; start() does it all, and a frame does what is left
// before anything else.
TEST_F(runtime_fixture, work_before_the_next_frame_runs_in_order_and_the_frame_waits_for_it) {
    const auto work = [&](const std::string& name) {
        return [this, name] {
            journal.push_back(name);
            gfx.clock_ms += 10;
        };
    };
    r.add_screen("busy", [this, work] {
        r.before_next_frame(work("one"));
        r.before_next_frame([this, work] {
            work("two")();
            r.before_next_frame(work("four"));
        });
        r.before_next_frame(work("three"));
    });
    r.begin("busy");
    EXPECT_TRUE(journal.empty()) << "begin only places the screen";
    EXPECT_FALSE(r.do_work(25));
    EXPECT_EQ(journal, (std::vector<std::string>{"one", "two"}))
        << "a third piece of 10 ms would overrun the budget: it waits for the next turn";
    EXPECT_FALSE(r.do_work(5));
    EXPECT_EQ(journal, (std::vector<std::string>{"one", "two", "three"}))
        << "the first piece of a turn runs whatever the budget, so that the work goes on";
    EXPECT_TRUE(r.do_work(100));
    EXPECT_EQ(journal, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_TRUE(r.do_work(0)) << "nothing left";

    r.create<probe>(0, 0, "early");
    r.before_next_frame(work("late"));
    journal.clear();
    r.run_frame();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "late");
    EXPECT_EQ(journal[1], "early:update");

    journal.clear();
    r.start("busy");
    EXPECT_EQ(journal, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(runtime_fixture, draws_follow_depth_and_updates_follow_creation) {
    auto* a = r.create<probe>(0, 0, "a");
    auto* b = r.create<probe>(0, 0, "b");
    auto* c = r.create<probe>(0, 0, "c");
    a->depth = -10;  // lowest: drawn last, on top
    b->depth = 5;
    c->depth = 5;  // tie with b: creation order
    journal.clear();
    r.run_frame();
    const std::vector<std::string> expected = {"a:update", "b:update", "c:update", "b:draw", "c:draw", "a:draw"};
    EXPECT_EQ(journal, expected);
}

TEST_F(runtime_fixture, lookups_by_type) {
    r.create<probe>(0, 0, "p1");
    r.create<timed>(0, 0);
    r.create<probe>(0, 0, "p2");
    EXPECT_EQ(r.count<probe>(), 3);  // a timed is a probe too
    EXPECT_EQ(r.count<timed>(), 1);
    EXPECT_EQ(r.nth<probe>(2)->name, "p2");
    EXPECT_EQ(r.nth<probe>(3), nullptr);
    r.destroy_all<timed>();
    EXPECT_FALSE(r.exists<timed>());
    EXPECT_EQ(r.count<probe>(), 2);
}

TEST_F(runtime_fixture, pointer_state_and_typed_text) {
    play("press 10 20");
    EXPECT_TRUE(r.pointer_held());
    EXPECT_TRUE(r.pointer_pressed());
    EXPECT_EQ(r.pointer_x(), 10);
    play("move 30 40");
    EXPECT_FALSE(r.pointer_pressed());
    EXPECT_EQ(r.pointer_y(), 40);
    play("release");
    EXPECT_FALSE(r.pointer_held());
    EXPECT_TRUE(r.pointer_released());
    play("wait 1");
    EXPECT_FALSE(r.pointer_released()) << "released only in its own frame";
    play("text привет\ntext  мир");
    EXPECT_EQ(r.typed_text(), "приветмир");
}

TEST_F(runtime_fixture, screen_order_navigation) {
    r.add_screen("third", {});
    EXPECT_EQ(r.screen_index(), 0);
    r.goto_previous();  // nothing before the first
    r.run_frame();
    EXPECT_EQ(r.screen_index(), 0);
    r.goto_next();
    r.run_frame();
    EXPECT_EQ(r.screen_name(), "second");
    r.goto_next();
    r.run_frame();
    EXPECT_TRUE(r.screen_is_last());
    r.goto_next();
    r.run_frame();
    EXPECT_EQ(r.screen_name(), "third");
}

TEST_F(runtime_fixture, what_lies_beneath_an_object_covering_the_canvas_is_not_drawn) {
    auto* screen = r.create<probe>(0, 0, "screen");
    auto* layer = r.create<probe>(0, 0, "layer");
    auto* card = r.create<probe>(0, 0, "card");
    screen->depth = 0;
    layer->depth = -2;
    card->depth = -3;
    auto draws = [&] {
        journal.clear();
        r.run_frame();
        std::vector<std::string> out;
        for (const auto& j : journal)
            if (j.ends_with(":draw")) out.push_back(j);
        return out;
    };
    EXPECT_EQ(draws(), (std::vector<std::string>{"screen:draw", "layer:draw", "card:draw"}));
    layer->covers_canvas = true;
    EXPECT_EQ(draws(), (std::vector<std::string>{"layer:draw", "card:draw"}));
    layer->destroy();
    EXPECT_EQ(draws(), (std::vector<std::string>{"screen:draw", "card:draw"})) << "once it ends, all is drawn";
}

namespace {
// What the screens see of the pointer, frame by frame: edges (P press, R release, T a tap on the
// watcher's shape), held (h), the pointer's y and keys that went down.
struct pointer_watch : object {
    std::vector<std::string> frames;
    int taps = 0;
    pointer_watch() { sprite_index = 1; }
    void on_tap() override { ++taps; }
    void on_update() override {
        std::string f;
        if (rt().pointer_pressed()) f += 'P';
        if (rt().pointer_released()) f += 'R';
        if (taps) f += 'T';
        if (rt().pointer_held()) f += 'h';
        f += " y=" + std::to_string(static_cast<int>(rt().pointer_y()));
        if (rt().key_pressed(key_enter)) f += " enter";
        frames.push_back(f);
        taps = 0;
    }
};
}  // namespace

TEST_F(runtime_fixture, events_that_arrive_in_one_frame_keep_one_pointer_edge_a_frame) {
    using k = input_event::kind;
    auto ev = [](k type, double y = 0, int key = 0) { return input_event{type, 200, y, key, {}}; };
    const struct {
        const char* what;
        std::vector<std::vector<input_event>> arrive;  // each batch queued before a frame
        std::vector<std::string> seen;                 // frame by frame, until the queue is empty
    } cases[] = {
        {"a swipe: the moves land with the press, the release a frame later",
         {{ev(k::press, 240), ev(k::move, 220), ev(k::move, 180), ev(k::release, 170)}},
         {"Ph y=180", "RT y=170"}},
        {"a click: press and release in frames of their own",
         {{ev(k::press, 200), ev(k::release, 200)}},
         {"Ph y=200", "RT y=200"}},
        {"what follows the release waits with it",
         {{ev(k::press, 200), ev(k::release, 210), ev(k::move, 400), ev(k::key_down, 0, key_enter)}},
         {"Ph y=200", "RT y=400 enter"}},
        {"two clicks take four frames",
         {{ev(k::press, 200), ev(k::release, 200), ev(k::press, 230), ev(k::release, 230)}},
         {"Ph y=200", "RT y=200", "Ph y=230", "RT y=230"}},
        {"the last move of a drag is seen held before the release that came with it",
         {{ev(k::press, 400)}, {ev(k::move, 300), ev(k::move, 240), ev(k::release, 240)}},
         {"Ph y=400", "h y=240", "RT y=240"}},
        {"the next frame's events queue behind what waits",
         {{ev(k::press, 0), ev(k::release, 0)}, {ev(k::press, 50), ev(k::release, 50)}},
         {"Ph y=0", "R y=0", "Ph y=50", "R y=50"}},
        {"moves and keys alone stay together",
         {{ev(k::move, 10), ev(k::key_down, 0, key_enter), ev(k::move, 30)}},
         {" y=30 enter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* watch = r.create<pointer_watch>(200, 200);
        for (std::size_t i = 0; i < 6; ++i) {
            if (i < c.arrive.size())
                for (const auto& e : c.arrive[i]) r.push_event(e);
            r.run_frame();
        }
        std::vector<std::string> seen(watch->frames.begin(), watch->frames.begin() + c.seen.size());
        EXPECT_EQ(seen, c.seen);
        for (auto f = watch->frames.begin() + c.seen.size(); f != watch->frames.end(); ++f)
            EXPECT_TRUE(f->find_first_of("PRT") == std::string::npos) << "a later frame saw " << *f;
        watch->destroy();
        r.run_frame();
    }
}

// A script's frame count tells a script played to its last line from one the program cut short.
TEST_F(runtime_fixture, a_script_played_to_its_end_plays_the_frames_it_counts) {
    const struct {
        const char* script;
        int frames;
    } counts[] = {
        {"", 0},
        {"shot a.png", 1},  // the player draws a frame to have something to show
        {"wait 2\ndump a.json\nshot a.png", 2},
        {"tap 1 2\nwait 3\npress 1 1\nmove 2 2\nrelease\nkey 9\ntext a", 10},
        {"tap 1 1\nquit\nwait 5", 2},  // the script's own quit is its end (and the runtime's: last)
    };
    for (const auto& c : counts) {
        const auto commands = parse_script(c.script);
        EXPECT_EQ(script_frames(commands), c.frames) << c.script;
        EXPECT_EQ(play_script(
                      r, commands, [](const std::string&) {}, [](const std::string&) {}),
                  c.frames)
            << c.script;
    }
}

TEST_F(runtime_fixture, a_script_cut_short_by_a_quit_plays_fewer_frames_than_it_counts) {
    // Back quits this one, as the top menu's does: the frames after it never run.
    struct quits_on_key : object {
        void on_key_press(int) override { rt().request_quit(); }
    };
    r.add_screen("quitting", [this] { r.create<quits_on_key>(0, 0); });
    r.goto_screen("quitting");
    play("wait 1");
    const auto commands = parse_script("wait 2\nkey 8\nwait 40\nkey 8");
    EXPECT_EQ(script_frames(commands), 44);
    EXPECT_EQ(play_script(
                  r, commands, [](const std::string&) {}, [](const std::string&) {}),
              3);
}
