/*
 * Blocks in SDL_WaitEvent and counts only its 1 as success.
 */
#include "sleep_until_input.h"

bool wait_in_sdl(SDL_Event& event)
{
    return SDL_WaitEvent(&event) == 1;
}
