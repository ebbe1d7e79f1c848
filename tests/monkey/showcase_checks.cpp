// What must hold in the showcase after every frame, whatever was pressed or typed.
#include "engine/layout.hpp"
#include "monkey.hpp"
#include "screens/o_background.hpp"
#include "screens/o_cont.hpp"
#include "screens/o_testing_area.hpp"
#include "showcase.hpp"

#include <sstream>

namespace monkey {
namespace {

class showcase_checks {
public:
    // Gathers every broken rule of the frame into one message instead of stopping at the first; an
    // empty result means all held.
    std::string operator()(platform::runtime& r) {
        using namespace showcase;
        std::ostringstream bad;
        const bool free_play = r.screen_name() == "r_testing_area";
        if (r.count<o_background>() != 1) bad << r.count<o_background>() << " backgrounds; ";
        // Free play and the example screens exclude each other: r_testing_area has one
        // o_testing_area and no o_cont, and on any other screen it is the reverse.
        if (r.count<o_cont>() != (free_play ? 0 : 1))
            bad << r.count<o_cont>() << " o_cont on " << r.screen_name() << "; ";
        if (r.count<o_testing_area>() != (free_play ? 1 : 0))
            bad << r.count<o_testing_area>() << " o_testing_area on " << r.screen_name() << "; ";
        // The upper bound itself is allowed, so there is room for example_count + 1 screens.
        if (r.screen_index() < 0 || r.screen_index() > example_count)
            bad << "screen index " << r.screen_index() << "; ";
        return bad.str() + entries_(r);
    }

private:
    entry_counts entries_;
};

}  // namespace

program showcase_program() {
    program p;
    p.name = "showcase";
    p.first_screen = "r_test";
    p.canvas_w = showcase::canvas_w;
    p.canvas_h = showcase::canvas_h;
    p.manifest = "showcase/manifest.txt";
    p.setup = [](platform::runtime& r) { showcase::add_screens(r); };
    // A new object per run, so entry counts from one run are not held against the next. No
    // home_screen is set, so the rule about Back leading home does not apply here.
    p.make_checker = [] { return checker(showcase_checks{}); };
    // Keys move between the screens; typed text and Back edit free play's text.
    p.odds.enter = 8;
    p.odds.tab = 5;
    p.odds.f1 = 2;
    p.odds.text = 6;
    return p;
}

}  // namespace monkey
