/* A waiting program at its cheapest: an Xlib window and XNextEvent until a key. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL)
        return 1;
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 800, 600, 0,
                                        BlackPixel(display, screen), WhitePixel(display, screen));
    XClassHint class_hint = {"bare_xlib", "bare_xlib"};
    XSetClassHint(display, window, &class_hint);
    /* Without KeyPressMask the server would send no key presses, and the loop below could not end. */
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    /* XNextEvent flushes pending requests before it blocks, so the map request goes out without an
       XFlush; Expose events are read and dropped. */
    do
        XNextEvent(display, &event);
    while (event.type != KeyPress);
    XCloseDisplay(display);
    return 0;
}
