// SDL's video on a Linux desktop: on X11 or Wayland, wherever the person is.
#include <cstdio>
#include <cstring>

#include "captured_messages.h"
#include "free_descriptors.h"
#include "hold_x_display.h"
#include "linux_video.h"
#include "lost_x_display.h"
#include "opengl_threads.h"
#include "refused_x_request.h"
#include "wayland_display.h"
#include "window_system.h"

// Without a display SDL would fall back on drivers that show no window: text
// art that takes over the terminal, or an invisible screen, which no key press
// could reach. Unless SDL_VIDEODRIVER names a driver, only these are tried,
// each where the variable that names its display is set.
struct WindowDriver {
    const char* name;
    const char* display_variable;
};
static const WindowDriver window_drivers[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};

// Tries each driver whose display is named: nullptr once one has started,
// else why none could.
static const char* start_named_display()
{
    const char* why = "neither DISPLAY nor WAYLAND_DISPLAY names one that answers";
    for (const WindowDriver& driver : window_drivers) {
        if (!is_set(driver.display_variable))
            continue;
        const char* reason = nullptr;
        if (strcmp(driver.name, "wayland") == 0)
            reason = why_wayland_unusable();
        if (reason == nullptr)
            reason = try_driver(driver.name);
        if (reason == nullptr)
            return nullptr;
        if (*reason != '\0')
            why = reason;
    }
    static char message[1024];
    snprintf(message, sizeof message, "no display to show a window on (%s)", why);
    return message;
}

// What libraries say while the window opens on X is kept: OpenGL that cannot
// start says why there (libGL's own lines) before it fails.
static const char* keep_messages_while_opening(const char* why)
{
    char driver[16];
    if (why == nullptr && SDL_VideoDriverName(driver, sizeof driver) != nullptr &&
        strcmp(driver, "x11") == 0 && descriptors_to_spare())
        begin_capturing_messages();
    return why;
}

static const char* start_chosen_display()
{
    const char* chosen = getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0')
        return start_named_display();
    // libwayland would say so on standard error before our own line.
    if (strcmp(chosen, "wayland") == 0 && !wayland_socket_known())
        return wayland_runtime_unknown;
    if (strcmp(chosen, "x11") == 0) {
        watch_for_lost_x_display();
        watch_for_refused_x_requests();
        hold_x_display_quietly();
    }
    present_in_software(chosen);
    refuse_opengl_without_threads();
    bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    release_x_display();
    return opened ? nullptr : SDL_GetError();
}

const char* start_window_system()
{
    return keep_messages_while_opening(start_chosen_display());
}
