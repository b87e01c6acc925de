#include "sleep_until_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <poll.h>

#include <cerrno>

bool sleep_until_input()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return false;
    pollfd display = {ConnectionNumber(info.info.x11.display), POLLIN, 0};
    if (poll(&display, 1, -1) < 0 && errno != EINTR)
        return false;
    // A held key repeats as a release and a press at the same moment, which
    // classic SDL folds away only when both have arrived; woken by the release
    // alone, it would take the press for a new one. On a loaded machine the
    // press may come a few milliseconds later.
    SDL_Delay(5);
    return true;
}
#else
bool sleep_until_input()
{
    return false;
}
#endif
