// The random-play driver: chooses weighted actions, plays each frame as one script command, checks after
// every frame and keeps the script.
#include "monkey.hpp"

#include "engine/layout.hpp"
#include "platform/fake_backend.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace monkey {
namespace {

using cmd = platform::script_command;
using kind = platform::script_command::kind;

cmd at(kind k, double x, double y) {
    cmd c;
    c.type = k;
    c.x = x;
    c.y = y;
    return c;
}
cmd key(int code) {
    cmd c;
    c.type = kind::key;
    c.number = code;
    return c;
}
cmd one_wait() {
    cmd c;
    c.type = kind::wait;
    c.number = 1;
    return c;
}

// The script form of one command, which a replay has to read back. The stream prints six
// significant digits, so the random actions round their coordinates to whole pixels; a fractional
// point could come back slightly moved.
std::string line_of(const cmd& c) {
    std::ostringstream out;
    switch (c.type) {
        case kind::press:
            out << "press " << c.x << " " << c.y;
            break;
        case kind::move:
            out << "move " << c.x << " " << c.y;
            break;
        case kind::release:
            out << "release";
            break;
        case kind::key:
            out << "key " << c.number;
            break;
        case kind::text:
            out << "text " << c.text;
            break;
        default:
            break;  // waits are written by the player, merged
    }
    return out.str();
}

// Bits of typed text: Latin, Cyrillic, digits, markup-looking brackets and the line-break character.
constexpr std::array<const char*, 14> text_bits = {"a", "Z", "7", "Ж",  "ё", "[", "]",
                                                   "{", "}", "#", "\\", "<", " ", "[coin]"};

}  // namespace

// The player's generator decides only the actions; the program's own randomness is seeded apart
// from it. A program without a checker gets an empty one, which step() skips.
player::player(platform::runtime& r, const program& p, std::uint64_t seed, std::function<void()> after_frame)
    : r_(r),
      p_(p),
      rng_(seed),
      after_frame_(std::move(after_frame)),
      check_(p.make_checker ? p.make_checker() : checker{}) {}

// Plays one command as one frame, then records it, then checks. Recording comes before the check
// so that the script of a failed run includes the frame that failed.
std::optional<failure> player::step(const cmd& c) {
    platform::play_script(
        r_, std::vector<cmd>{c}, [](const std::string&) {}, [](const std::string&) {});
    ++frames_;
    // Waits are only counted until another command arrives, so press, wait, wait, release is kept
    // as three lines with "wait 2" in the middle.
    if (c.type == kind::wait) {
        ++pending_wait_;
    } else {
        if (pending_wait_ > 0) lines_.push_back("wait " + std::to_string(pending_wait_));
        pending_wait_ = 0;
        lines_.push_back(line_of(c));
    }
    if (after_frame_) after_frame_();
    ++screens_seen_[r_.screen_name()];
    // A type counts once a frame however many live objects have it, so the totals say in how many
    // frames a type was present.
    std::vector<const char*> types;
    r_.each_object([&](const platform::object& o) {
        if (std::find(types.begin(), types.end(), o.type_name()) == types.end()) types.push_back(o.type_name());
    });
    for (const char* t : types) ++types_seen_[t];
    if (check_) {
        std::string what = check_(r_);
        if (!what.empty()) return failure{frames_, std::move(what)};
    }
    return std::nullopt;
}

// Adds the waits still being counted without resetting them, so it can be called in the middle of
// a run. Without them a failure during a pause would be replayed too short.
std::string player::script() const {
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    if (pending_wait_ > 0) out += "wait " + std::to_string(pending_wait_) + "\n";
    return out;
}

// A point inside the shape of a random live object that has one; false when none has.
bool player::pick_object_point(double& x, double& y) {
    struct box {
        double x1, y1, x2, y2;
    };
    std::vector<box> boxes;
    r_.each_object([&](const platform::object& o) {
        const int shape = o.mask_index >= 0 ? o.mask_index : o.sprite_index;
        if (shape < 0) return;
        const platform::sprite_info s = r_.gfx().sprite(shape);
        if (!s.exists) return;
        // A negative scale swaps the edges: x 200, origin 50, width 100 and scale -1 give x1 = 250
        // and x2 = 150. That is why the box below takes the smaller and the larger of the two.
        const double x1 = o.x - s.xorigin * o.image_xscale, x2 = x1 + s.width * o.image_xscale;
        const double y1 = o.y - s.yorigin * o.image_yscale, y2 = y1 + s.height * o.image_yscale;
        box b{std::max(0.0, std::min(x1, x2)), std::max(0.0, std::min(y1, y2)),
              std::min<double>(p_.canvas_w - 1, std::max(x1, x2)),
              std::min<double>(p_.canvas_h - 1, std::max(y1, y2))};
        // Clipping to the canvas turns a box that lies wholly outside it inside out: 800 to 900 on
        // a canvas 720 wide becomes 800 to 719. Such boxes are dropped, as a tap could not reach
        // them.
        if (b.x2 >= b.x1 && b.y2 >= b.y1) boxes.push_back(b);
    });
    // x and y are left untouched here, so callers that ignore the result go on with the random
    // point they already had.
    if (boxes.empty()) return false;
    const box& b = boxes[static_cast<std::size_t>(rand_int(0, static_cast<int>(boxes.size()) - 1))];
    x = std::round(rand_real(b.x1, b.x2));
    y = std::round(rand_real(b.y1, b.y2));
    return true;
}

// Checks that Back leads home from wherever play has got to. The screen is looked at after each
// press, so at least one Back is played even when already at home.
std::optional<failure> player::back_out() {
    for (int i = 0; i < p_.max_backs && frames_ < budget_; ++i) {
        if (auto f = step(key(platform::key_back))) return f;
        if (r_.screen_name() == p_.home_screen) return std::nullopt;
    }
    // Running out of frames on the way is not a failure, since the remaining presses were not
    // tried.
    if (frames_ >= budget_) return std::nullopt;
    return failure{frames_, "Back pressed " + std::to_string(p_.max_backs) + " times did not reach " +
                                p_.home_screen + " (on " + r_.screen_name() + ")"};
}

std::optional<failure> player::random_action() {
    const weights& w = p_.odds;
    // The order here is the numbering of the cases below, with back_out last as the default case;
    // a new weight needs its case at the same index. Weights are relative, and going home gets 0
    // when the program names no home screen.
    const std::array<int, 11> odds = {w.tap_object,
                                      w.tap_anywhere,
                                      w.drag,
                                      w.hold,
                                      w.wait,
                                      w.back,
                                      w.enter,
                                      w.tab,
                                      w.f1,
                                      w.text,
                                      p_.home_screen.empty() ? 0 : w.back_out};
    std::discrete_distribution<int> choose(odds.begin(), odds.end());
    const int W = p_.canvas_w - 1, H = p_.canvas_h - 1;
    // Drawn before the action is chosen, whether or not it uses a point. Adding, removing or
    // reordering draws changes what a given seed plays.
    double x = std::round(rand_real(0, W)), y = std::round(rand_real(0, H));
    std::vector<cmd> frames;
    switch (choose(rng_)) {
        case 0:  // tap on an object
            pick_object_point(x, y);
            [[fallthrough]];
        case 1:  // tap anywhere, sometimes held a frame or two
            frames.push_back(at(kind::press, x, y));
            // Of the four equally likely values, 0 and 1 give no wait, 2 gives one and 3 gives
            // two, so half the taps are released on the very next frame.
            for (int i = rand_int(0, 3) - 1; i > 0; --i) frames.push_back(one_wait());
            frames.push_back(at(kind::release, 0, 0));
            break;
        case 2: {  // drag: mostly vertical, of random length, sometimes back within the threshold
            if (rand_int(0, 1)) pick_object_point(x, y);
            frames.push_back(at(kind::press, x, y));
            const int moves = rand_int(1, 12);
            const double dy = rand_real(-900, 900), dx = rand_real(-40, 40);
            for (int i = 1; i <= moves; ++i) {
                // Runs up to exactly 1, so the last move lands on the full distance: four moves
                // over 200 pixels go to 50, 100, 150 and 200, before clamping to the canvas.
                const double t = static_cast<double>(i) / moves;
                frames.push_back(at(kind::move, std::clamp(std::round(x + dx * t), 0.0, double(W)),
                                    std::clamp(std::round(y + dy * t), 0.0, double(H))));
            }
            // One drag in five ends within 10 pixels of the height where it began, after having
            // travelled away.
            if (rand_int(0, 4) == 0) frames.push_back(at(kind::move, x, y + rand_int(-10, 10)));
            frames.push_back(at(kind::release, 0, 0));
            break;
        }
        case 3: {  // hold, the picker's growing copy and the viewer's enlarged card live here
            pick_object_point(x, y);
            frames.push_back(at(kind::press, x, y));
            for (int i = rand_int(1, 20); i > 0; --i) frames.push_back(one_wait());
            // One hold in four gets Back while the press is still down, so a screen may change
            // under a held pointer.
            if (rand_int(0, 3) == 0) frames.push_back(key(platform::key_back));
            frames.push_back(at(kind::release, 0, 0));
            break;
        }
        case 4:
            for (int i = rand_int(1, 30); i > 0; --i) frames.push_back(one_wait());
            break;
        case 5:
            frames.push_back(key(platform::key_back));
            break;
        case 6:
            frames.push_back(key(platform::key_enter));
            break;
        case 7:
            frames.push_back(key(platform::key_tab));
            break;
        case 8:
            frames.push_back(key(platform::key_f1));
            break;
        case 9: {
            cmd c;
            c.type = kind::text;
            // Takes at least one bit and goes on with a chance of two in three, which makes three
            // bits on average.
            do {
                c.text += text_bits[static_cast<std::size_t>(rand_int(0, text_bits.size() - 1))];
            } while (rand_int(0, 2) != 0);
            if (c.text.front() == ' ') c.text.front() = '_';  // the script reader skips leading blanks
            frames.push_back(c);
            break;
        }
        default:
            // back_out() plays its own frames, because it must look at the screen after each of
            // them; nothing is left to queue.
            return back_out();
    }
    for (const cmd& c : frames) {
        // Stops in the middle of a gesture so that play() keeps to its number of frames. The
        // pointer may then still be down, and whoever continues from there should release it
        // first.
        if (frames_ >= budget_) break;
        if (auto f = step(c)) return f;
    }
    return std::nullopt;
}

std::optional<failure> player::play(std::uint64_t n) {
    // Counted from the frames already played, so play() can be called again, or after a replay,
    // and adds n more.
    budget_ = frames_ + n;
    while (frames_ < budget_)
        if (auto f = random_action()) return f;
    return std::nullopt;
}

// Plays a parsed script through the same step() as random play, so its frames are recorded and
// checked alike. A tap becomes a press and a release, two frames, and a wait of n becomes n frames
// with a check after each.
std::optional<failure> player::replay(const std::vector<cmd>& commands) {
    budget_ = UINT64_MAX;
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        const cmd& c = *it;
        // What follows a quit of the program's own would play frames in which nothing runs.
        const bool plays = std::any_of(it, commands.end(), [](const cmd& later) {
            return later.type != kind::shot && later.type != kind::dump && later.type != kind::quit;
        });
        if (r_.quit_requested() && plays)
            return failure{
                frames_, "the program quit before line " + std::to_string(c.line) + ", short of the script's end"};
        switch (c.type) {
            case kind::tap:
                if (auto f = step(at(kind::press, c.x, c.y))) return f;
                if (auto f = step(at(kind::release, 0, 0))) return f;
                break;
            case kind::wait:
                for (int i = 0; i < c.number; ++i)
                    if (auto f = step(one_wait())) return f;
                break;
            // These play no frame and write nothing here; they matter when the program itself runs
            // the script.
            case kind::shot:
            case kind::dump:
                break;
            case kind::quit:
                return std::nullopt;
            default:
                if (auto f = step(c)) return f;
        }
    }
    return std::nullopt;
}

// Finds texts and render targets that pile up from visit to visit. It compares only when the
// screen changes: if a screen was first entered with 5 texts and a later entry finds 6, the
// message names both counts. Fewer than the first time is reported as well.
std::string entry_counts::operator()(platform::runtime& r) {
    if (r.screen_name() == last_screen_) return "";
    const bool started_here = last_screen_.empty();  // the first screen has drawn by the first check
    last_screen_ = r.screen_name();
    // The starting screen is not recorded now, as its counts already include what it drew. Its
    // first return sets the numbers that later returns are compared with.
    if (started_here) return "";
    const auto* fake = dynamic_cast<const platform::fake_backend*>(&r.gfx());
    // On a backend other than the fake one the target count stays 0, so only the texts are
    // compared.
    const seen now{engine::live_layouts(), fake ? fake->live_targets() : 0};
    // emplace keeps an existing record, so later entries are measured against the first one and
    // slow growth adds up instead of hiding in small steps.
    const auto [first, inserted] = first_.emplace(last_screen_, now);
    if (inserted || (now.layouts == first->second.layouts && now.targets == first->second.targets)) return "";
    return "entering " + last_screen_ + " finds " + std::to_string(now.layouts) + " laid-out texts and " +
           std::to_string(now.targets) + " render targets, the first time " +
           std::to_string(first->second.layouts) + " and " + std::to_string(first->second.targets) + "; ";
}

// The seed goes into the header because the script holds only the input; the same cards need the
// same seed. The script ends with the failing frame, so the closing shot and dump show the state
// in which the failure was found.
void write_replay(const std::string& path, const program& p, std::uint64_t seed, const player& pl,
                  const failure& f) {
    std::ofstream out(path);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << "# random play of " << p.name << ", seed " << seed << ": failed after frame " << f.frame << "\n"
        << "# " << f.what << "\n"
        << "# replay: TAROT_RANDOM_SEED=" << seed << " " << p.name << " --headless --script " << path << "\n"
        << "#     or: monkey --program " << p.name << " --seed " << seed << " --replay " << path << "\n"
        << pl.script() << "shot " << p.name << "_failure.png\n"
        << "dump " << p.name << "_failure.json\n";
}

}  // namespace monkey
