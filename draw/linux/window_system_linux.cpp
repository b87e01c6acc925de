// The window on a Linux desktop, around SDL's start: what its libraries are
// told first, the window's flags, and the display going away.
#include <cstdio>
#include <cstring>

#include "captured_messages.h"
#include "ending_signals.h"
#include "linux_video.h"
#include "lost_x_display.h"
#include "refused_x_request.h"
#include "wayland_display.h"
#include "window_system.h"

bool classic_sdl()
{
    return SDL_Linked_Version()->patch < 50;
}

void prepare_window_system()
{
    note_ending_signals();
    // sdl12-compat fits the picture to whatever size the desktop gives the
    // window, smoothing it unless told otherwise: outlines would turn grey and
    // colours the picture does not have appear.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    // The program's own line is the only one it writes when no window can be
    // shown or the display goes away: SDL3 (under sdl2-compat) logs its own
    // errors, and Mesa, which SDL2 and SDL3 load, its own; SDL's error text
    // still reaches the program's line. And on Wayland, SDL3 under sdl2-compat
    // would show the picture at one pixel per output pixel, half its size on a
    // scale-2 output, where SDL2 and SDL3's own default double it. A choice of
    // the user's stays, as for each of these.
    setenv("SDL_LOGGING", "*=quiet", 0);
    setenv("MESA_LOG", "null", 0);
    setenv("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", 0);
    // Where SDL2 draws through Mesa's software OpenGL (on Wayland, where it has
    // no other way; on a 30-bit X screen; or as the user chose), llvmpipe
    // starts a thread a core to copy one picture, and under a process limit
    // waits for ever for those it could not start. It draws the picture in
    // the program's own thread as well. A choice of the user's stays.
    setenv("LP_NUM_THREADS", "0", 0);
}

// SDL3 keeps a window of a fixed size at that size on Wayland even in a
// compositor's tile, which then cuts the picture off; a resizable one takes
// the tile's size, and sdl12-compat fits the picture to it as it does on X.
Uint32 window_flags()
{
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
    char driver[16];
    if (!classic_sdl() && SDL_VideoDriverName(driver, sizeof driver) != nullptr &&
        strcmp(driver, "wayland") == 0)
        flags |= SDL_RESIZABLE;
    return flags;
}

const char* why_no_window()
{
    char said[512];
    end_capturing_messages(said, sizeof said);
    if (said[0] == '\0')
        return SDL_GetError();
    static char why[1024];
    snprintf(why, sizeof why, "%s (%s)", SDL_GetError(), said);
    return why;
}

bool is_tap(const SDL_Event& /*event*/)
{
    return false;  // a click on the window changes nothing
}

void window_opened()
{
    char said[512];
    end_capturing_messages(said, sizeof said);
    if (said[0] != '\0')
        fprintf(stderr, "%s\n", said);  // not ours to keep
    x_display_opened();
    x_requests_watched_no_more();
    restore_ending_signals();
}

// SDL2 reports a Wayland connection that the compositor has closed (it quit or
// crashed) once, as a close request, and then waits for ever; an X server that
// goes away ends the program through Xlib already.
bool display_gone()
{
    char driver[16];
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr || strcmp(driver, "wayland") != 0 ||
        wayland_display_answers())
        return false;
    SDL_SetError("the Wayland display %s no longer answers", wayland_display_name());
    return true;
}

void end_window_system()
{
    SDL_Quit();
}
