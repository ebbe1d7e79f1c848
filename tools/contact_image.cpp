// contact_image OUT.png COLUMNS CELL_WIDTH IMAGE.png...: the images scaled to CELL_WIDTH and laid out in
// rows of COLUMNS on a dark grey ground, in the order given.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Loads every input image before drawing, so an unreadable one ends the run with no output
// written. The grid is then sized from the image count and the first image's shape, and each image
// is scaled into its cell and freed. Exit code 2 means bad arguments, 1 a failed read or write.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: contact_image OUT.png COLUMNS CELL_WIDTH IMAGE.png...\n");
        return 2;
    }
    const int columns = std::atoi(argv[2]);
    const int cell_w = std::atoi(argv[3]);
    if (columns <= 0 || cell_w <= 0) {
        std::fprintf(stderr, "contact_image: COLUMNS and CELL_WIDTH must be above 0\n");
        return 2;
    }
    std::vector<SDL_Surface*> images;
    for (int i = 4; i < argc; ++i) {
        SDL_Surface* s = IMG_Load(argv[i]);
        if (!s) {
            std::fprintf(stderr, "contact_image: cannot read %s: %s\n", argv[i], IMG_GetError());
            return 1;
        }
        images.push_back(s);
    }
    const int gap = 8;
    // The first image sets the height of every cell, so images of another shape are stretched to
    // fit: 1600x900 at width 320 gives 180.
    const int cell_h = images[0]->h * cell_w / images[0]->w;
    // Rounds up so that a part-filled last row counts: 7 images in 3 columns need 3 rows.
    const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, gap + columns * (cell_w + gap),
                                                        gap + rows * (cell_h + gap), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 48, 48, 48, 255));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
        // With 3 columns, index 4 lands in column 1, row 1.
        SDL_Rect to{gap + c * (cell_w + gap), gap + r * (cell_h + gap), cell_w, cell_h};
        SDL_BlitScaled(images[i], nullptr, sheet, &to);
        SDL_FreeSurface(images[i]);
    }
    const int result = IMG_SavePNG(sheet, argv[1]);
    SDL_FreeSurface(sheet);
    if (result != 0) {
        std::fprintf(stderr, "contact_image: cannot write %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    std::printf("wrote %s\n", argv[1]);
    return 0;
}
