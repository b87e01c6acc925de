/*
 * Keeps one X connection in held, calling Xlib through looked-up functions that are each checked
 * for null. hold_x_display comes first: the depth is read from its connection, and
 * release_x_display closes it.
 */
#include "hold_x_display.h"

#include "xlib_function.h"

using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using ScreenOf = int (*)(void*);
using DepthOf = int (*)(void*, int);

static void* held;

bool hold_x_display()
{
    auto open_display = xlib<OpenDisplay>("XOpenDisplay");
    if (open_display != nullptr)
        held = open_display(nullptr);
    return held != nullptr;
}

int held_x_depth()
{
    auto default_screen = xlib<ScreenOf>("XDefaultScreen");
    auto default_depth = xlib<DepthOf>("XDefaultDepth");
    if (held == nullptr || default_screen == nullptr || default_depth == nullptr)
        return 0;
    return default_depth(held, default_screen(held));
}

void release_x_display()
{
    auto close_display = xlib<CloseDisplay>("XCloseDisplay");
    if (held != nullptr && close_display != nullptr)
        close_display(held);
    // Cleared so that a second release closes nothing and held_x_depth returns 0 again.
    held = nullptr;
}
