// What the Linux desktop's files share in opening SDL's video: X11 or Wayland,
// under classic SDL 1.2 or sdl12-compat on SDL2 or SDL3.
#pragma once

#include <cstdlib>

inline bool is_set(const char* variable)
{
    const char* value = getenv(variable);
    return value != nullptr && *value != '\0';
}

// Classic SDL 1.2 ended at 1.2.15; sdl12-compat, on SDL2 or SDL3, calls itself
// 1.2.50 or later.
bool classic_sdl();

// Why no window can be shown on the Wayland display whatever it says, or nullptr.
const char* why_wayland_unusable();

// Why, where the Wayland display cannot be found for want of XDG_RUNTIME_DIR.
extern const char* const wayland_runtime_unknown;

// Initialises SDL with the driver: nullptr once it has, else why it could not,
// or "" where SDL's failure says nothing of its own.
const char* try_driver(const char* driver);

// Holds the X display: true if it has. What Xlib says of a refusal is kept
// from the terminal, since SDL's own attempt says it again.
bool hold_x_display_quietly();

// Before SDL starts with the driver: SDL's software path chosen to show the
// picture where it shows it exactly, unless the user chose otherwise.
void present_in_software(const char* driver);

// Takes that choice back from a driver that could not start, before the next.
void withdraw_software();
