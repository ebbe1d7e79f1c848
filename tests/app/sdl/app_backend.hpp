#pragma once
// The SDL backend, headless, with the app's fonts and sprites from the build tree's data folder.
#include "platform/assets.hpp"
#include "platform/sdl_backend.hpp"

#include <memory>
#include <string>

namespace app_sdl_test {

inline std::unique_ptr<platform::sdl::sdl_backend> app_backend(platform::sdl::options o = {.headless = true}) {
    auto gfx = std::make_unique<platform::sdl::sdl_backend>(o);
    const std::string share = TAROT_SHARE_DIR;
    platform::install_assets(
        platform::read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts"), *gfx);
    return gfx;
}

}  // namespace app_sdl_test
