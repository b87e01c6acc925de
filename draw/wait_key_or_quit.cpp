#include "wait_key_or_quit.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "canvas.h"
#include "sdl_failure.h"
#include "sleep_until_input.h"
#include "window_system.h"

// Shift, Ctrl, Alt, AltGr, Super/Meta and the lock keys change what other keys
// mean. Pressed alone they are often the start of a gesture that the window
// manager takes (Alt+Tab), or held while the window gains the focus, which
// sdl12-compat reports as a press: neither should cost a page. (Where Meta and
// Super are one key, a page's SDL, they stand here twice.)
static const SDLKey modifiers[] = {
    SDLK_NUMLOCK, SDLK_CAPSLOCK, SDLK_SCROLLOCK, SDLK_RSHIFT, SDLK_LSHIFT, SDLK_RCTRL,  SDLK_LCTRL,
    SDLK_RALT,    SDLK_LALT,     SDLK_RMETA,     SDLK_LMETA,  SDLK_LSUPER, SDLK_RSUPER, SDLK_MODE};

static bool is_modifier(SDLKey key)
{
    return std::find(std::begin(modifiers), std::end(modifiers), key) != std::end(modifiers);
}

// The next event off SDL's queue. SDL 1.2's own wait looks for one a hundred
// times a second; sleeping on the display's connection until it speaks costs
// nothing while the picture is shown. False when SDL cannot wait.
static bool next_event(SDL_Event& event)
{
    while (SDL_PollEvent(&event) == 0) {
        if (!sleep_until_input())
            return wait_in_sdl(event);
    }
    return true;
}

void wait_key_or_quit()
{
    SDL_Event event;
    for (;;) {
        // A failed wait fills no event, and would fail again at once.
        if (!next_event(event))
            fail_with_sdl_error("cannot wait for events");
        if (event.type == SDL_QUIT) {
            if (display_gone())
                fail_with_sdl_error("lost the display");
            return;
        }
        if (event.type == SDL_KEYDOWN && !is_modifier(event.key.keysym.sym))
            return;
        if (is_tap(event))
            return;
        // The window may have lost its picture: covered and uncovered,
        // iconified and restored, or given a new size by a tiling desktop.
        // sdl12-compat keeps none of it, so show it again.
        if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_VIDEORESIZE)
            present();
    }
}
