// On a page: the browser runs the page's events while the program is paused
// here, and Emscripten's SDL turns them into its events as they come. Only a
// key press can end a pause there, so the next one ends the sleep.
#include <emscripten.h>

#include "sleep_until_input.h"

// SDL listens on the document from its start, before this does: its event
// is queued by the time this promise settles. (JavaScript, which clang-format
// would garble.)
// clang-format off
EM_ASYNC_JS(void, next_key_press, (), {
    await new Promise(resolve => document.addEventListener('keydown', resolve, {once : true}));
});
// clang-format on

bool sleep_until_input()
{
    next_key_press();
    return true;
}

bool wait_in_sdl(SDL_Event& /*event*/)
{
    return false;
}
