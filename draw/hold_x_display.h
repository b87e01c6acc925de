// A connection of our own to the X display, held while SDL opens its own.
#pragma once

// Classic SDL 1.2 opens the X display twice: once to see that it can, closed
// at once, and then for good. An X server that resets when its last client
// leaves (Xvfb's default, and xvfb-run's) resets on the first one's closing,
// and the second may meet the reset and fail. A connection held meanwhile
// keeps the server from resetting. False when none could be opened: no X
// library is loaded yet (sdl12-compat loads it later), or the display cannot
// be reached just now.
bool hold_x_display();

// Closes the held connection, if there is one.
void release_x_display();
