#include "lost_x_display.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "captured_messages.h"
#include "sdl_failure.h"
#include "xlib_function.h"

using IOErrorHandler = int (*)(void*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);

static bool opening;
static IOErrorHandler xlib_handler;  // Xlib's own, or whichever came before ours

// Called by Xlib, with errno set, when a connection breaks; it must not return.
static int lost_while_opening(void* display)
{
    if (!opening && xlib_handler != nullptr)
        return xlib_handler(display);
    int error = errno;
    char said[512];
    end_capturing_messages(said, sizeof said);
    // A connection the server closed reads as nothing (EAGAIN) or fails to
    // write (EPIPE), as Xlib tells it too.
    const char* reason = error == 0 || error == EAGAIN || error == EPIPE
                             ? "the connection was closed: a server gone, or a link cut"
                             : strerror(error);
    static char why[768];
    const char* name = getenv("DISPLAY");
    snprintf(why, sizeof why, "the X display %s went away while the window opened (%s)%s%s",
             name != nullptr ? name : "", reason, said[0] != '\0' ? "; " : "", said);
    say_failure("cannot open an 800x600 window", why);
    exit(EXIT_FAILURE);
}

// A server that hangs up before Xlib has written to it would end the
// program by SIGPIPE, silently: while the window opens, a write to a closed
// connection fails instead, and Xlib tells us. Unless the user ignored it.
static void (*pipe_at_start)(int) = SIG_DFL;

void watch_for_lost_x_display()
{
    if (!opening)
        pipe_at_start = signal(SIGPIPE, SIG_IGN);
    opening = true;
    static bool watching = false;
    if (watching)
        return;
    auto set_handler = xlib<SetIOErrorHandler>("XSetIOErrorHandler");
    if (set_handler == nullptr)
        return;
    xlib_handler = set_handler(lost_while_opening);
    watching = true;
}

void x_display_opened()
{
    if (opening)
        signal(SIGPIPE, pipe_at_start);
    opening = false;
}
