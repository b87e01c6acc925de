// A Wayland display that SDL cannot use, told before SDL tries it.
#include <sys/un.h>

#include <cstdio>

#include "linux_video.h"
#include "wayland_display.h"

const char* const wayland_runtime_unknown =
    "WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, which is not set";

const char* why_wayland_unusable()
{
    // Classic SDL 1.2 has no Wayland driver; sdl12-compat has SDL2's.
    if (classic_sdl())
        return "this SDL cannot show a window on Wayland: set DISPLAY to the desktop's XWayland "
               "display, or run it on sdl12-compat";
    // libwayland would say so on standard error before our own message.
    if (!wayland_socket_known())
        return wayland_runtime_unknown;
    // SDL2 would take these for a display and die inside: asked first.
    static char why[192];
    constexpr int longest_path = sizeof(sockaddr_un::sun_path) - 1;
    int length = wayland_socket_path_length();
    if (length > longest_path) {
        snprintf(why, sizeof why,
                 "WAYLAND_DISPLAY names a socket path of %d bytes, and one can have at most %d",
                 length, longest_path);
        return why;
    }
    switch (ask_wayland_display()) {
    case wayland_hangs_up:
        snprintf(why, sizeof why, "the Wayland display %s hangs up unanswered",
                 wayland_display_name());
        return why;
    case wayland_not_wayland:
        snprintf(why, sizeof why, "WAYLAND_DISPLAY names %s, which is not a Wayland display",
                 wayland_display_name());
        return why;
    default:
        return nullptr;  // SDL says what it finds of the others
    }
}
