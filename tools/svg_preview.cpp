// Rasterises SVG layers onto one PNG with SDL_image's nanosvg, the same rasteriser the app uses.
// usage: svg_preview OUT.png W H LAYER...   where LAYER is file.svg or file.svg@X,Y,W,H
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <string>

// Paints the layers in argument order, later ones over earlier ones, and saves the PNG after the
// last. A layer that cannot be opened or parsed ends the run before anything is written. Each is
// rasterised at its target size, not scaled as pixels afterwards.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT.png W H file.svg[@X,Y,W,H]...\n", argv[0]);
        return 2;
    }
    const int W = std::atoi(argv[2]), H = std::atoi(argv[3]);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 40, 40, 40, 255));
    for (int i = 4; i < argc; ++i) {
        std::string arg = argv[i];
        int x = 0, y = 0, w = W, h = H;
        auto at = arg.find('@');
        if (at != std::string::npos) {
            // Fields left out keep their defaults: @10,20 moves the layer but still fits it to W
            // by H.
            std::sscanf(arg.c_str() + at + 1, "%d,%d,%d,%d", &x, &y, &w, &h);
            arg.resize(at);
        }
        SDL_RWops* rw = SDL_RWFromFile(arg.c_str(), "rb");
        if (!rw) { std::fprintf(stderr, "cannot open %s\n", arg.c_str()); return 1; }
        SDL_Surface* layer = IMG_LoadSizedSVG_RW(rw, w, h);
        // The loader leaves the stream open, so closing it before the null check covers both
        // outcomes.
        SDL_RWclose(rw);
        if (!layer) { std::fprintf(stderr, "cannot parse %s: %s\n", arg.c_str(), IMG_GetError()); return 1; }
        SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{x, y, layer->w, layer->h};
        SDL_BlitSurface(layer, nullptr, canvas, &dst);
        SDL_FreeSurface(layer);
    }
    if (IMG_SavePNG(canvas, argv[1]) != 0) { std::fprintf(stderr, "cannot write %s\n", argv[1]); return 1; }
    return 0;
}
