#include "wait_key_or_quit.h"

#include <SDL.h>

#include "sdl_failure.h"

void wait_key_or_quit()
{
    SDL_Event event;
    for (;;) {
        // A failed wait fills no event, and would fail again at once.
        if (SDL_WaitEvent(&event) == 0)
            fail_with_sdl_error("cannot wait for events");
        if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN)
            return;
    }
}
