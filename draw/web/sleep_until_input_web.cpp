// On a page: the browser runs the page's events while the program is paused
// here, and Emscripten's SDL turns key presses into its events as they come.
// The page decides what goes on from a pause (a key press, or a tap on the
// picture, which SDL is not given): the next of them ends the sleep.
#include <emscripten.h>

#include "sleep_until_input.h"
#include "window_system.h"

// 1 for a key press, which SDL's handler has queued by then, 2 for a tap.
// (JavaScript, which clang-format would garble.)
// clang-format off
EM_ASYNC_JS(int, next_input, (), {
    return await window['stripsNextInput']();
});
// clang-format on

constexpr int tap = 2;

bool sleep_until_input()
{
    if (next_input() == tap) {
        SDL_Event event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        SDL_PushEvent(&event);
    }
    return true;
}

bool wait_in_sdl(SDL_Event& /*event*/)
{
    return false;
}

// Only the page's taps come as SDL's mouse events: SDL is given no others.
bool is_tap(const SDL_Event& event)
{
    return event.type == SDL_MOUSEBUTTONDOWN;
}
