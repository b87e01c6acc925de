// xwindow: what the end-to-end tests need of the X server beyond xdotool.
//
//   xwindow find          prints the id of the one mapped 800x600 window
//   xwindow grab ID       writes that window's picture to standard output as a PPM
//   xwindow close ID      asks it to close, as a window manager's close button does
//   xwindow cover ID      lays another window over it for a moment, then takes it away
//   xwindow frame ID      prints where the window manager's frame around it lies: X Y W H
//   xwindow hold          keeps a connection open until standard input ends, so that
//                         an X server that resets when its last client leaves (as
//                         xvfb-run starts it) keeps its state between the tests
//
// Exits 1 with a message when the display, the window or the picture is missing.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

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

// The program's window: viewable, exactly 800x600, and named by a class hint,
// which a window manager's own windows of that size lack. It is a top-level
// window or, under a window manager, inside the frame it was given.
static bool is_picture_window(Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable || a.width != 800 ||
        a.height != 600)
        return false;
    XClassHint hint{};
    if (!XGetClassHint(display, w, &hint))
        return false;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

// Counts the picture windows at most depth levels below w; the last is in found.
static int count_picture_windows(Window w, int depth, Window* found)
{
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root_return, &parent, &children, &count))
        return 0;
    int total = 0;
    for (unsigned i = 0; i < count; i++) {
        if (is_picture_window(children[i])) {
            total++;
            *found = children[i];
        } else if (depth > 1) {
            total += count_picture_windows(children[i], depth - 1, found);
        }
    }
    if (children)
        XFree(children);
    return total;
}

static int find_window()
{
    Window window = 0;
    int found = count_picture_windows(DefaultRootWindow(display), 3, &window);
    if (found != 1) {
        fprintf(stderr, "xwindow: %d windows of 800x600 are mapped\n", found);
        return 1;
    }
    printf("%lu\n", window);
    return 0;
}

// The channel scaled to 0..255, rounded, so that a 10-bit screen reads back
// the 8-bit values it was given.
static int channel(unsigned long pixel, unsigned long mask)
{
    unsigned long value = pixel & mask;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        value >>= 1;
    }
    return static_cast<int>((value * 255 + mask / 2) / mask);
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

static int cover(Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a))
        fail("no such window");
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, w, a.root, 0, 0, &x, &y, &child);
    XSetWindowAttributes over{};
    over.override_redirect = True;
    over.background_pixel = BlackPixel(display, DefaultScreen(display));
    Window cover =
        XCreateWindow(display, a.root, x, y, a.width, a.height, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
    XMapRaised(display, cover);
    XSync(display, False);
    usleep(300000);
    XDestroyWindow(display, cover);
    XSync(display, False);
    return 0;
}

static int frame(Window w)
{
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window top = w;
    while (XQueryTree(display, top, &root_return, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root_return)
            break;
        top = parent;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, top, &a))
        fail("no such window");
    printf("%d %d %d %d\n", a.x, a.y, a.width, a.height);
    return 0;
}

static int hold()
{
    while (getchar() != EOF) {
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: xwindow find | grab ID | close ID | cover ID | frame ID | hold");
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        fail("cannot open the display");
    XSetErrorHandler(ignore_x_errors);

    if (strcmp(argv[1], "find") == 0)
        return find_window();
    if (strcmp(argv[1], "hold") == 0)
        return hold();
    if (argc < 3)
        fail("a window id is needed");
    Window w = strtoul(argv[2], nullptr, 0);
    if (strcmp(argv[1], "grab") == 0)
        return grab(w);
    if (strcmp(argv[1], "close") == 0)
        return close_window(w);
    if (strcmp(argv[1], "cover") == 0)
        return cover(w);
    if (strcmp(argv[1], "frame") == 0)
        return frame(w);
    fail("unknown command");
}
