#include "canvas.h"

#include <cstdlib>
#include <cstring>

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

// Without a display SDL falls back on drivers that show no window: pictures
// drawn as text art in the terminal, or an invisible screen. No key press
// could reach such a picture, so we take them only when SDL_VIDEODRIVER asks.
static void refuse_windowless_fallback()
{
    if (getenv("SDL_VIDEODRIVER") != nullptr)
        return;
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const char* windowless[] = {"caca", "aalib", "offscreen", "dummy"};
    for (const char* name : windowless) {
        if (strcmp(driver, name) == 0) {
            SDL_SetError("no display to show a window on (SDL offers only its '%s' driver)",
                         driver);
            fail_with_sdl_error("cannot open an 800x600 window");
        }
    }
}

void open_canvas(const char* program)
{
    name_program(program);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail_with_sdl_error("cannot initialise SDL video");
    refuse_windowless_fallback();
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
