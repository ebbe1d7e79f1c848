#include "platform/frame_step.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

using clock = std::chrono::steady_clock;

double ms_between(clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Set before main runs, so that the log shows how long start-up took before the first frame.
const clock::time_point program_start = clock::now();

// Opened on the first frame and kept open to the end of the program: line-buffered, so that a test
// watching the file sees each frame as it ends.
struct frame_log {
    std::FILE* file = nullptr;

    frame_log() {
        const char* path = std::getenv("TAROT_FRAME_LOG");
        if (!path || !*path) return;
        file = std::fopen(path, "w");
        if (!file) {
            std::perror(path);
            return;
        }
        std::setvbuf(file, nullptr, _IOLBF, 0);
    }
    ~frame_log() {
        if (file) std::fclose(file);
    }
};

}  // namespace

void step_frame(runtime& r) {
    static frame_log log;
    if (!log.file) return r.run_frame();
    const clock::time_point start = clock::now();
    // The screen this frame draws: a change of screen comes at the frame's end.
    const std::string screen = r.screen_name().empty() ? "-" : r.screen_name();
    r.run_frame();
    const clock::time_point end = clock::now();
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::fprintf(log.file, "%llu %.3f %d %.3f %s %d %.3f\n", static_cast<unsigned long long>(r.frame_count()),
                 ms_between(program_start, start), r.gfx().frame_presented() ? 1 : 0, ms_between(start, end),
                 screen.c_str(), r.gfx().frame_complete() ? 1 : 0, wall_ms);
}

}  // namespace platform
