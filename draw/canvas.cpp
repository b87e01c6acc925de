#include "canvas.h"

#include "sdl_failure.h"

SDL_Surface* canvas;
Uint32 white;
Uint32 shade[6];

void attach_canvas(SDL_Surface* surface)
{
    canvas = surface;
    white = SDL_MapRGB(canvas->format, 255, 255, 255);
    for (int i = 0; i < 6; i++) {
        Uint8 grey = static_cast<Uint8>(250 - 50 * i);
        shade[i] = SDL_MapRGB(canvas->format, grey, grey, grey);
    }
}

void open_canvas(const char* program)
{
    name_program(program);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail_with_sdl_error("cannot initialise SDL video");
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (screen == nullptr)
        fail_with_sdl_error("cannot open an 800x600 window");
    attach_canvas(screen);
    clear_to_white();
}

void clear_to_white()
{
    SDL_FillRect(canvas, nullptr, white);
}

void present()
{
    SDL_Flip(canvas);
}

void lock_canvas()
{
    if (SDL_MUSTLOCK(canvas))
        SDL_LockSurface(canvas);
}

void unlock_canvas()
{
    if (SDL_MUSTLOCK(canvas))
        SDL_UnlockSurface(canvas);
}
