// A connection of our own to the X display, held while SDL opens its own.
#pragma once

// Classic SDL 1.2 opens the X display twice: once to see that it can, closed
// at once, and then for good. An X server that resets when its last client
// leaves (Xvfb's default, and xvfb-run's) resets on the first one's closing,
// and the second may meet the reset and fail. A connection held meanwhile
// keeps the server from resetting, and tells what the screen is before SDL
// starts. False when none could be opened: there is no Xlib, or the display
// cannot be reached just now.
bool hold_x_display();

// The held display's screen depth in bits, or 0 when none is held.
int held_x_depth();

// Closes the held connection, if there is one.
void release_x_display();
