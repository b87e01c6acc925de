// An X request refused while the window opens.
#pragma once

// From here until x_display_opened, an X error (OpenGL that could not start,
// most often) ends the program with its own line, with the first reason
// given, instead of Xlib's report of eight lines.
void watch_for_refused_x_requests();

// The window is open: X errors are handled as before.
void x_requests_watched_no_more();
