/*
 * Keeps two motion switches, one set by the program and one taken from the environment.
 */
#include "platform/motion.hpp"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
bool ambient = false;
}  // namespace

bool ambient_motion() { return ambient; }
void set_ambient_motion(bool on) { ambient = on; }

bool reduced_motion() {
    // Read once, at the first call; later changes go unseen.
    static const bool reduced = [] {
        const char* v = std::getenv("TAROT_REDUCED_MOTION");
        return v && std::strcmp(v, "1") == 0;
    }();
    return reduced;
}

}  // namespace platform
