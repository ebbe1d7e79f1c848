// Counts the SDL textures our code makes and destroys, by standing in front of SDL's own three calls (the
// test program's definitions come first; each forwards to SDL's). Every texture of the backend goes
// through them: sprite frames, glyph pages, render targets and canvases; render targets are the
// textures made for drawing into.
#include "texture_count.hpp"

#include <SDL.h>
#include <dlfcn.h>

namespace {
long long live = 0, live_targets = 0;

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

long long live_sdl_textures() { return live; }
long long live_sdl_target_textures() { return live_targets; }

extern "C" {

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    static const auto create = real<SDL_Texture* (*)(SDL_Renderer*, Uint32, int, int, int)>("SDL_CreateTexture");
    SDL_Texture* t = create(renderer, format, access, w, h);
    if (t) ++live;
    if (t && access == SDL_TEXTUREACCESS_TARGET) ++live_targets;
    return t;
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    static const auto create = real<SDL_Texture* (*)(SDL_Renderer*, SDL_Surface*)>("SDL_CreateTextureFromSurface");
    SDL_Texture* t = create(renderer, surface);
    if (t) ++live;
    return t;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
    static const auto destroy = real<void (*)(SDL_Texture*)>("SDL_DestroyTexture");
    int access = 0;
    if (texture && SDL_QueryTexture(texture, nullptr, &access, nullptr, nullptr) == 0) {
        --live;
        if (access == SDL_TEXTUREACCESS_TARGET) --live_targets;
    }
    destroy(texture);
}
}
