// The window on Windows, where SDL's own choice of video driver serves and
// SDL's entry code shuts SDL down when main has returned.
#include "ending_signals.h"
#include "window_system.h"

void prepare_window_system()
{
    note_ending_signals();
}

const char* start_window_system()
{
    return SDL_Init(SDL_INIT_VIDEO) == 0 ? nullptr : SDL_GetError();
}

Uint32 window_flags()
{
    return SDL_HWSURFACE | SDL_DOUBLEBUF;
}

const char* why_no_window()
{
    return SDL_GetError();
}

bool is_tap(const SDL_Event& /*event*/)
{
    return false;  // a click on the window changes nothing
}

void window_opened()
{
    restore_ending_signals();
}

bool display_gone()
{
    return false;
}

void end_window_system() {}
