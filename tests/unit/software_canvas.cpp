/*
 * Builds the surface that drawing tests use as the canvas, and reads pixels back from it. One
 * surface is held at a time, so free it before making another.
 */
#include "software_canvas.h"

#include <cstring>
#include <vector>

#include "canvas.h"

static SDL_Surface* surface;
static std::vector<Uint8> memory;

SDL_Surface* make_software_canvas(int pitch)
{
    if (pitch == 0) {
        surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 600, 32, 0x00FF0000, 0x0000FF00,
                                       0x000000FF, 0);
    } else {
        // The surface borrows this memory, which must outlive it. The fill makes stray writes into
        // the row padding detectable.
        memory.assign(static_cast<size_t>(pitch) * 600, 0xAB);
        surface = SDL_CreateRGBSurfaceFrom(memory.data(), 800, 600, 32, pitch, 0x00FF0000,
                                           0x0000FF00, 0x000000FF, 0);
    }
    attach_canvas(surface);
    clear_to_white();
    return surface;
}

void free_software_canvas()
{
    SDL_FreeSurface(surface);
    surface = nullptr;
    canvas = nullptr;
}

Uint32 pixel_of(SDL_Surface* s, int32_t x, int32_t y)
{
    Uint32 value;
    // Copied bytewise, so no aligned Uint32 access is assumed.
    memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x, 4);
    return value;
}

Uint32 grey(Uint8 level)
{
    return SDL_MapRGB(canvas->format, level, level, level);
}
