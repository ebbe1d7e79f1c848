/*
 * Holds the list of programs the monkey can play, built on first use and never changed after, so
 * the pointers that the lookup by name hands out stay valid until exit.
 */
#include "monkey.hpp"

namespace monkey {

program tarot_program();
#ifdef MONKEY_HAS_SHOWCASE
program showcase_program();
#endif

namespace {
const std::vector<program>& all() {
    static const std::vector<program> programs = {
        tarot_program(),
#ifdef MONKEY_HAS_SHOWCASE
        showcase_program(),
#endif
    };
    return programs;
}
}  // namespace

const program* find_program(const std::string& name) {
    for (const program& p : all())
        if (p.name == name) return &p;
    // The command line turns this null into a usage error.
    return nullptr;
}

std::vector<std::string> program_names() {
    std::vector<std::string> names;
    for (const program& p : all()) names.push_back(p.name);
    return names;
}

}  // namespace monkey
