#include "hold_x_display.h"

#include <dlfcn.h>

using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);

static void* held;

// The function of Xlib's that is loaded already, or nullptr. Xlib comes with
// classic SDL; looked up, not linked, so that nothing else loads it.
template <typename Function>
static Function loaded(const char* name)
{
    static_assert(sizeof(Function) == sizeof(void*));
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

bool hold_x_display()
{
    auto open_display = loaded<OpenDisplay>("XOpenDisplay");
    if (open_display != nullptr)
        held = open_display(nullptr);
    return held != nullptr;
}

void release_x_display()
{
    auto close_display = loaded<CloseDisplay>("XCloseDisplay");
    if (held != nullptr && close_display != nullptr)
        close_display(held);
    held = nullptr;
}
