#pragma once
// Random play: a seeded driver that plays weighted random input on a program, one frame at a time, checks
// the program's invariants after every frame, and keeps what it played as a script that replays it
// (`PROGRAM --headless --script FILE`, with TAROT_RANDOM_SEED set to the seed so the decks are the same).
#include "platform/runtime.hpp"
#include "platform/script.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace monkey {

// How often each kind of input is chosen, relative to the others.
struct weights {
    int tap_object = 30;    // a press and release inside a live object's shape
    int tap_anywhere = 12;  // the same anywhere on the canvas
    int drag = 18;          // a press, moves of random length, a release
    int hold = 6;           // a press held for a while, sometimes with Back in the middle, then a release
    int wait = 8;           // a few frames of nothing
    int back = 6;
    int enter = 2, tab = 2, f1 = 1;
    int text = 2;      // typed text
    int back_out = 1;  // Back until the home screen, which must come within max_backs presses
};

// Returns what is wrong after a frame, or "" when all holds. May keep state between frames.
using checker = std::function<std::string(platform::runtime&)>;

// Entering a screen afresh finds as many laid-out texts and render targets as the first time it was
// entered: what a screen made and did not release when it ended piles up here. Render targets are counted
// on the fake backend only.
class entry_counts {
public:
    std::string operator()(platform::runtime& r);

private:
    struct seen {
        std::size_t layouts = 0;
        int targets = 0;
    };
    std::map<std::string, seen> first_;
    std::string last_screen_;
};

// A program the monkey can play: how to register its screens and what must hold in it.
struct program {
    std::string name;
    std::string first_screen;
    int canvas_w = 720, canvas_h = 1280;
    std::string manifest = "manifest.txt";  // in the build's share folder
    std::function<void(platform::runtime&)> setup;
    std::function<checker()> make_checker;  // a fresh checker per run
    weights odds;
    std::string home_screen;  // what Back leads to in the end; empty: no such rule
    int max_backs = 0;
};

struct failure {
    std::uint64_t frame = 0;  // the frame after which the check failed, counted from 1
    std::string what;
};

class player {
public:
    // r must be started on the program's first screen. after_frame runs after each frame, before the check
    // (the fake backend's clock and draw log are kept there).
    player(platform::runtime& r, const program& p, std::uint64_t seed, std::function<void()> after_frame = {});

    // Plays random input for n more frames; stops at the first failure.
    std::optional<failure> play(std::uint64_t frames);
    // Plays a script, checking after every frame.
    std::optional<failure> replay(const std::vector<platform::script_command>& commands);

    std::uint64_t frames() const { return frames_; }
    // Frames spent on each screen, and frames in which an object of each type was alive: what was reached.
    const std::map<std::string, std::uint64_t>& screens_seen() const { return screens_seen_; }
    const std::map<std::string, std::uint64_t>& types_seen() const { return types_seen_; }
    // What has been played, one script line a frame (waits merged).
    std::string script() const;

private:
    std::optional<failure> step(const platform::script_command& c);
    std::optional<failure> random_action();
    std::optional<failure> back_out();
    double rand_real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int rand_int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool pick_object_point(double& x, double& y);

    platform::runtime& r_;
    const program& p_;
    std::mt19937_64 rng_;
    std::function<void()> after_frame_;
    checker check_;
    std::uint64_t frames_ = 0;
    std::uint64_t budget_ = 0;  // the frame at which play stops
    std::vector<std::string> lines_;
    int pending_wait_ = 0;  // consecutive waits, written as one line
    std::map<std::string, std::uint64_t> screens_seen_, types_seen_;
};

// The programs this build knows: "tarot" and, when it is built, "showcase".
const program* find_program(const std::string& name);
std::vector<std::string> program_names();

// Writes the replay script of a failed run, with a header saying how to replay it.
void write_replay(const std::string& path, const program& p, std::uint64_t seed, const player& pl,
                  const failure& f);

}  // namespace monkey
