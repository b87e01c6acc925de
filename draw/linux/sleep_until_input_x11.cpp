#include "sleep_until_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "sleep_in_sdl2.h"

#ifdef SDL_VIDEO_DRIVER_X11
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>

using SetDetectableAutoRepeat = Bool (*)(Display*, Bool, Bool*);

// A held key repeats as a release and a press at the same moment, which
// classic SDL folds away only when both have arrived; woken by the release
// alone, it would take the press for a new one, and turn a second page. Asked,
// the X server sends the presses alone, which SDL drops for a key that is
// down already (SDL2 asks for itself). Looked up in the Xlib that SDL loaded.
static void ask_for_presses_alone(Display* display)
{
    void* function = dlsym(RTLD_DEFAULT, "XkbSetDetectableAutoRepeat");
    if (function == nullptr)
        return;
    Bool supported = False;
    reinterpret_cast<SetDetectableAutoRepeat>(function)(display, True, &supported);
}

bool sleep_until_input()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return sleep_in_sdl2();  // on Wayland, or with no display of X's
    static bool asked = false;
    if (!asked) {
        ask_for_presses_alone(info.info.x11.display);
        asked = true;
    }
    pollfd display = {ConnectionNumber(info.info.x11.display), POLLIN, 0};
    if (poll(&display, 1, -1) < 0 && errno != EINTR)
        return false;
    // Where the server cannot send presses alone, the press of a repeat may
    // come a few milliseconds after its release on a loaded machine.
    SDL_Delay(5);
    return true;
}
#else
bool sleep_until_input()
{
    return sleep_in_sdl2();
}
#endif
