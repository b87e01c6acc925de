// The Wayland display that WAYLAND_DISPLAY names, found where libwayland finds it.
#pragma once

// WAYLAND_DISPLAY, or the name libwayland takes when it is not set.
const char* wayland_display_name();

// False when it cannot be found: WAYLAND_DISPLAY names a socket in
// XDG_RUNTIME_DIR, and that is not set.
bool wayland_socket_known();

// The length of the socket's path; more than a socket's path can hold (107)
// when WAYLAND_DISPLAY names a socket that no program can reach.
int wayland_socket_path_length();

// What the display answers when asked for a sync on a new connection.
enum WaylandAnswer {
    wayland_answers,      // as a compositor does
    wayland_slow,         // nothing within a second, or its queue is full: busy, but there
    wayland_absent,       // no socket there, or it refuses the connection
    wayland_hangs_up,     // takes the connection and closes it unanswered
    wayland_not_wayland,  // answers, but not as a Wayland display does
};
WaylandAnswer ask_wayland_display();

// Whether a compositor listens there now: it answers at all, or is slow to.
bool wayland_display_answers();
