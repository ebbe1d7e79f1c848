/*
 * Sets up a whole program inside the test process and takes it down again. The seed is fixed and
 * the shared platform state reset before the program's setup runs, and the assets are installed
 * into the backend before the runtime starts on it. The backend is owned through its base class,
 * with a typed pointer kept beside it for the kind chosen.
 */
#include "host.hpp"

#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/random.hpp"

namespace monkey {

host::host(const program& p, backend_kind kind, std::uint64_t seed) {
    platform::random_fix(seed);
    if (kind == backend_kind::fake) {
        auto f = std::make_unique<platform::fake_backend>();
        fake_ = f.get();
        gfx_ = std::move(f);
    } else {
        platform::sdl::options o;
        o.headless = true;
        o.canvas_w = p.canvas_w;
        o.canvas_h = p.canvas_h;
        auto s = std::make_unique<platform::sdl::sdl_backend>(o);
        sdl_ = s.get();
        gfx_ = std::move(s);
    }
    const std::string share = MONKEY_SHARE_DIR;
    platform::install_assets(
        platform::read_manifest(share + "/assets/" + p.manifest, share + "/assets", share + "/fonts"), *gfx_);
    platform::state() = {};
    rt_ = std::make_unique<platform::runtime>(*gfx_);
    p.setup(*rt_);
    rt_->start(p.first_screen);
}

// The runtime goes first: its objects release their pictures through the backend.
host::~host() { rt_.reset(); }

void host::after_frame() {
    if (!fake_) return;
    // Derived from the frame count, not from real time, so runs repeat: after 90 frames the clock
    // reads 1500 ms.
    fake_->clock_ms = static_cast<double>(rt_->frame_count()) * (1000.0 / 60);
    fake_->clear_calls();
}

}  // namespace monkey
