#include "platform/motion.hpp"

namespace platform {
namespace {
bool ambient = false;
}  // namespace

bool ambient_motion() { return ambient; }
void set_ambient_motion(bool on) { ambient = on; }

}  // namespace platform
