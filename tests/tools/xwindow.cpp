// xwindow: what the end-to-end tests need of the X server beyond xdotool.
//
//   xwindow find          prints the id of the one mapped 800x600 top-level window
//   xwindow grab ID       writes that window's picture to standard output as a PPM
//   xwindow close ID      asks it to close, as a window manager's close button does
//
// Exits 1 with a message when the display, the window or the picture is missing.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static Display* display;

[[noreturn]] static void fail(const char* what)
{
    fprintf(stderr, "xwindow: %s\n", what);
    exit(1);
}

static int ignore_x_errors(Display*, XErrorEvent*)
{
    return 0;
}

// The window that holds the picture: a top-level window, or the first child of
// one, that is viewable and exactly 800x600.
static bool is_picture_window(Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable && a.width == 800 &&
           a.height == 600;
}

static int find_window()
{
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
    int found = 0;
    Window window = 0;
    for (unsigned i = 0; i < count; i++) {
        if (is_picture_window(children[i])) {
            found++;
            window = children[i];
        }
    }
    if (children)
        XFree(children);
    if (found != 1) {
        fprintf(stderr, "xwindow: %d windows of 800x600 are mapped\n", found);
        return 1;
    }
    printf("%lu\n", window);
    return 0;
}

static int channel(unsigned long pixel, unsigned long mask)
{
    unsigned long value = pixel & mask;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        value >>= 1;
    }
    return static_cast<int>(value * 255 / mask);
}

static int grab(Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a))
        fail("no such window");
    XImage* image = XGetImage(display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        fail("cannot read the window's picture");
    printf("P6\n%d %d\n255\n", a.width, a.height);
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            unsigned long p = XGetPixel(image, x, y);
            putchar(channel(p, image->red_mask));
            putchar(channel(p, image->green_mask));
            putchar(channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return fflush(stdout) == 0 ? 0 : 1;
}

static int close_window(Window w)
{
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XSync(display, False);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: xwindow find | grab ID | close ID");
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        fail("cannot open the display");
    XSetErrorHandler(ignore_x_errors);

    if (strcmp(argv[1], "find") == 0)
        return find_window();
    if (argc < 3)
        fail("a window id is needed");
    Window w = strtoul(argv[2], nullptr, 0);
    if (strcmp(argv[1], "grab") == 0)
        return grab(w);
    if (strcmp(argv[1], "close") == 0)
        return close_window(w);
    fail("unknown command");
}
