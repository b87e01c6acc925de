#pragma once

#include <SDL.h>

// Sleeps until the display has sent something that SDL's next poll for events
// may turn into an event, without waking in between. False where there is
// nothing to sleep on (no X display, nor SDL2 under SDL 1.2), and SDL 1.2's
// own wait must serve.
bool sleep_until_input();

// SDL's own wait for the next event, taken into event, where there is no
// connection to sleep on: false when SDL cannot wait (a page's SDL has no wait).
bool wait_in_sdl(SDL_Event& event);
