#pragma once
// A program running in this process on the fake backend or the SDL backend headless, the way its own
// main would run it: assets installed, screens registered, started on its first screen.
#include "monkey.hpp"
#include "platform/fake_backend.hpp"
#include "platform/sdl_backend.hpp"

#include <memory>
#include <string>

namespace monkey {

enum class backend_kind { fake, sdl };

class host {
public:
    // Fixes the random generator to seed (platform::random_fix), so decks follow the seed.
    host(const program& p, backend_kind kind, std::uint64_t seed);
    ~host();
    host(const host&) = delete;
    host& operator=(const host&) = delete;

    platform::runtime& rt() { return *rt_; }
    platform::backend& gfx() { return *gfx_; }
    platform::fake_backend* fake() { return fake_; }
    platform::sdl::sdl_backend* sdl() { return sdl_; }
    // Keeps the fake backend like a real one between frames: its clock runs at 60 frames a second and
    // its draw log holds one frame.
    void after_frame();

private:
    std::unique_ptr<platform::backend> gfx_;
    platform::fake_backend* fake_ = nullptr;
    platform::sdl::sdl_backend* sdl_ = nullptr;
    std::unique_ptr<platform::runtime> rt_;
};

}  // namespace monkey
