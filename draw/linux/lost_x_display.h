// An X display that goes away while the window opens.
#pragma once

// From here until x_display_opened, an X connection that breaks ends the
// program with its own line, the reason given, instead of Xlib's words
// alone, none when Xlib's last words go into what we capture, or none at
// all when SIGPIPE ends it.
void watch_for_lost_x_display();

// The window is open: Xlib's own words and end serve from here on.
void x_display_opened();
