#include "wait_key_or_quit.h"

#include <SDL.h>

#include "canvas.h"
#include "sdl_failure.h"
#include "sleep_until_input.h"
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
#include <cstring>

#include "wayland_display.h"
#endif

// Shift, Ctrl, Alt, AltGr, Super/Meta and the lock keys change what other keys
// mean. Pressed alone they are often the start of a gesture that the window
// manager takes (Alt+Tab), or held while the window gains the focus, which
// sdl12-compat reports as a press: neither should cost a page.
static bool is_modifier(SDLKey key)
{
    switch (key) {
    case SDLK_NUMLOCK:
    case SDLK_CAPSLOCK:
    case SDLK_SCROLLOCK:
    case SDLK_RSHIFT:
    case SDLK_LSHIFT:
    case SDLK_RCTRL:
    case SDLK_LCTRL:
    case SDLK_RALT:
    case SDLK_LALT:
#ifndef __EMSCRIPTEN__  // where Meta and Super are one key
    case SDLK_RMETA:
    case SDLK_LMETA:
#endif
    case SDLK_LSUPER:
    case SDLK_RSUPER:
    case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

// Whether a close request came from the display going away, with SDL's error
// text saying which. SDL2 reports a Wayland connection that the compositor has
// closed (it quit or crashed) once, as a close request, and then waits for
// ever; an X server that goes away ends the program through Xlib already.
static bool display_gone()
{
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
    char driver[16];
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr || strcmp(driver, "wayland") != 0 ||
        wayland_display_answers())
        return false;
    SDL_SetError("the Wayland display %s no longer answers", wayland_display_name());
    return true;
#else
    return false;
#endif
}

// The next event off SDL's queue. SDL 1.2's own wait looks for one a hundred
// times a second; sleeping on the display's connection until it speaks costs
// nothing while the picture is shown. False when SDL cannot wait.
static bool next_event(SDL_Event& event)
{
    while (SDL_PollEvent(&event) == 0) {
        if (!sleep_until_input())
#ifdef __EMSCRIPTEN__
            return false;  // a page's SDL has no wait of its own
#else
            return SDL_WaitEvent(&event) == 1;
#endif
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
            // Where there is no Wayland (Windows, a page) it is never gone.
            // cppcheck-suppress knownConditionTrueFalse
            if (display_gone())
                fail_with_sdl_error("lost the display");
            return;
        }
        if (event.type == SDL_KEYDOWN && !is_modifier(event.key.keysym.sym))
            return;
        // The window may have lost its picture: covered and uncovered,
        // iconified and restored, or given a new size by a tiling desktop.
        // sdl12-compat keeps none of it, so show it again.
        if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_VIDEORESIZE)
            present();
    }
}
