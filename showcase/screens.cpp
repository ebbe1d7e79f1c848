// The showcase's screen order: the thirteen examples in the order they build on each other, then free play.
#include "routines.hpp"
#include "screens/o_background.hpp"
#include "screens/o_cont.hpp"
#include "screens/o_test.hpp"
#include "screens/o_test_keyword.hpp"
#include "screens/o_test_other.hpp"
#include "screens/o_test_tag_font.hpp"
#include "screens/o_test_tag_halign.hpp"
#include "screens/o_test_tag_image.hpp"
#include "screens/o_test_tag_line.hpp"
#include "screens/o_test_tag_other.hpp"
#include "screens/o_test_tag_outline.hpp"
#include "screens/o_test_tags.hpp"
#include "screens/o_test_tags2.hpp"
#include "screens/o_test_text.hpp"
#include "screens/o_test_wordwrapper.hpp"
#include "screens/o_testing_area.hpp"
#include "showcase.hpp"

namespace showcase {

std::string return_screen;

namespace {
// The callback holds the runtime by reference, so the runtime must still exist whenever a screen
// is built. The background, the example and o_cont are created in that order, all at the origin.
template <class Example>
void add_example(platform::runtime& r, const char* name) {
    r.add_screen(name, [&r] {
        r.create<o_background>(0, 0);
        r.create<Example>(0, 0);
        r.create<o_cont>(0, 0);
    });
}
}  // namespace

// Registers the routines before any screen, so the ids that the examples' markup names are known
// by the time one is built.
void add_screens(platform::runtime& r) {
    add_routines();
    // The string is global and would otherwise carry a value over from an earlier set-up.
    return_screen.clear();
    add_example<o_test>(r, "r_test");
    add_example<o_test_tags>(r, "r_test_tags");
    add_example<o_test_tags2>(r, "r_test_tags2");
    add_example<o_test_tag_image>(r, "r_test_tag_image");
    add_example<o_test_tag_line>(r, "r_test_tag_line");
    add_example<o_test_tag_font>(r, "r_test_tag_font");
    add_example<o_test_tag_outline>(r, "r_test_tag_outline");
    add_example<o_test_tag_halign>(r, "r_test_tag_halign");
    add_example<o_test_tag_other>(r, "r_test_tag_other");
    add_example<o_test_keyword>(r, "r_test_keyword");
    add_example<o_test_text>(r, "r_test_text");
    add_example<o_test_other>(r, "r_test_other");
    add_example<o_test_wordwrapper>(r, "r_test_wordwrapper");
    // Built without the template because this screen gets no o_cont, only the background and its
    // own object.
    r.add_screen("r_testing_area", [&r] {
        r.create<o_background>(0, 0);
        r.create<o_testing_area>(0, 0);
    });
}

}  // namespace showcase
