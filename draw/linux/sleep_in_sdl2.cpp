#include "sleep_in_sdl2.h"

#include <dlfcn.h>

// sdl12-compat shows its window on Wayland through SDL2, whose own wait sleeps
// on the display until an event comes, where SDL 1.2's looks for one a
// hundred times a second. Asked for no event, it takes none off SDL2's queue,
// and SDL 1.2's next poll finds it there. SDL2 is looked up, not linked: only
// sdl12-compat brings it.
using WaitEvent = int (*)(void*);

bool sleep_in_sdl2()
{
    static WaitEvent wait_event = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        if (void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD))
            wait_event = reinterpret_cast<WaitEvent>(dlsym(sdl2, "SDL_WaitEvent"));
    }
    return wait_event != nullptr && wait_event(nullptr) == 1;
}
