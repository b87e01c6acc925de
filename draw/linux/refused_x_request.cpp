/*
 * Turns an X error that arrives while the window opens into one failure line and exit status 1.
 * Watching installs the handler once and raises the flag opening; x_requests_watched_no_more only
 * lowers it, so the handler stays installed and passes later errors to the one it replaced.
 */
#include "refused_x_request.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "captured_messages.h"
#include "sdl_failure.h"
#include "xlib_function.h"

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);
using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);

static bool opening;
static ErrorHandler xlib_handler;  // Xlib's own, or whichever came before ours

// Whether the refused request was one of OpenGL's (GLX) on that display.
static bool opengl_request(Display* display, const XErrorEvent* error)
{
    // The server assigns an extension's major opcode at run time, so it has to be asked for.
    auto query_extension = xlib<QueryExtension>("XQueryExtension");
    int opcode = 0, event = 0, first_error = 0;
    return query_extension != nullptr &&
           query_extension(display, "GLX", &opcode, &event, &first_error) &&
           error->request_code == opcode;
}

static int refused_while_opening(Display* display, XErrorEvent* error)
{
    if (!opening && xlib_handler != nullptr)
        return xlib_handler(display, error);
    char said[512];
    // Capturing ends before say_failure writes, so its line is not captured too. Of "a; b" only
    // "a" is kept.
    end_capturing_messages(said, sizeof said);
    // What came first is the cause; the rest follows from it.
    if (char* rest = strstr(said, "; "))
        *rest = '\0';
    char refusal[256] = "";
    if (auto error_text = xlib<GetErrorText>("XGetErrorText"))
        error_text(display, error->error_code, refusal, sizeof refusal);
    static char why[1024];
    const char* name = getenv("DISPLAY");
    if (opengl_request(display, error))
        snprintf(why, sizeof why, "OpenGL could not start (%s)", said[0] != '\0' ? said : refusal);
    else
        snprintf(why, sizeof why,
                 "the X display %s refused request %d.%d while the window opened (%s)",
                 name != nullptr ? name : "", error->request_code, error->minor_code, refusal);
    // Not fail_because, which would call SDL_Quit from inside Xlib's error handler.
    say_failure("cannot open an 800x600 window", why);
    exit(EXIT_FAILURE);
}

void watch_for_refused_x_requests()
{
    opening = true;
    static bool watching = false;
    // Installed twice, the handler would get itself back as xlib_handler and call itself without
    // end.
    if (watching)
        return;
    auto set_handler = xlib<SetErrorHandler>("XSetErrorHandler");
    if (set_handler == nullptr)
        return;
    xlib_handler = set_handler(refused_while_opening);
    watching = true;
}

void x_requests_watched_no_more()
{
    opening = false;
}
