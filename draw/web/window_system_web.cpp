// The window on a web page: the page's canvas element, which is there from the
// start and never goes away. Signals mean nothing there.
#include <emscripten.h>

#include <cstdlib>

#include "window_system.h"

void prepare_window_system() {}

const char* start_window_system()
{
    return SDL_Init(SDL_INIT_VIDEO) == 0 ? nullptr : SDL_GetError();
}

Uint32 window_flags()
{
    return SDL_HWSURFACE | SDL_DOUBLEBUF;
}

// A page's canvas is 8-bit RGBA; Emscripten leaves the loss unset.
bool has_8_bit_channels(const SDL_Surface* /*screen*/)
{
    return true;
}

const char* why_no_window()
{
    return SDL_GetError();
}

void window_opened() {}

bool display_gone()
{
    return false;
}

// The return from main is lost after a pause on a page: the program ends here.
void end_window_system()
{
    SDL_Quit();
    emscripten_force_exit(EXIT_SUCCESS);
}
