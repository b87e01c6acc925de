#include "hold_x_display.h"

#include <dlfcn.h>

using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using ScreenOf = int (*)(void*);
using DepthOf = int (*)(void*, int);

static void* held;
static void* library;  // Xlib, where we loaded it

// Xlib's function, or nullptr. Xlib comes with classic SDL; SDL2 and SDL3 load
// it themselves, later: looked up, not linked, and loaded, once, only for this.
template <typename Function>
static Function xlib(const char* name)
{
    static_assert(sizeof(Function) == sizeof(void*));
    void* function = dlsym(RTLD_DEFAULT, name);
    if (function == nullptr && library == nullptr)
        library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (function == nullptr && library != nullptr)
        function = dlsym(library, name);
    return reinterpret_cast<Function>(function);
}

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
    held = nullptr;
}
