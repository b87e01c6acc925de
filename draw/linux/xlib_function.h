// Xlib's functions, looked up rather than linked: classic SDL brings Xlib with
// it, while SDL2 and SDL3 load it themselves, later.
#pragma once

// The function of Xlib's of that name, or nullptr where there is no Xlib. Xlib
// is loaded, once, where it is not loaded already.
void* xlib_function(const char* name);

// The same as a function of type Function.
template <typename Function>
Function xlib(const char* name)
{
    static_assert(sizeof(Function) == sizeof(void*));
    return reinterpret_cast<Function>(xlib_function(name));
}
