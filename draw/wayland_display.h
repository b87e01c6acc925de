// The Wayland display that WAYLAND_DISPLAY names, found where libwayland finds it.
#pragma once

// WAYLAND_DISPLAY, or the name libwayland takes when it is not set.
const char* wayland_display_name();

// False when it cannot be found: WAYLAND_DISPLAY names a socket in
// XDG_RUNTIME_DIR, and that is not set.
bool wayland_socket_known();

// Whether a compositor listens there now.
bool wayland_display_answers();
