/*
 * Looks a name up among the libraries already loaded globally, then in a libX11 it loads itself
 * and keeps open.
 */
#include "xlib_function.h"

#include <dlfcn.h>

static void* library;  // Xlib, where we loaded it

void* xlib_function(const char* name)
{
    void* function = dlsym(RTLD_DEFAULT, name);
    if (function == nullptr && library == nullptr)
        library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (function == nullptr && library != nullptr)
        function = dlsym(library, name);
    return function;
}
