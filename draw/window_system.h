// What opening and closing the window needs of the platform it runs on: a
// Linux desktop (X11 or Wayland), Windows, or a web page. Each platform's
// folder of draw/ has its own.
#pragma once

#include <SDL.h>

// Before SDL starts: what the platform's libraries must be told first.
void prepare_window_system();

// Initialises SDL's video where a window can be shown: nullptr once it has,
// else why no window can be shown.
const char* start_window_system();

// The flags for SDL_SetVideoMode.
Uint32 window_flags();

// Whether the screen has the 8-bit colour channels that the greys need.
bool has_8_bit_channels(const SDL_Surface* screen);

// Why SDL_SetVideoMode could not open the window: SDL's error text, with
// what the platform's libraries said meanwhile.
const char* why_no_window();

// Once the window is open.
void window_opened();

// Whether the event is a tap on the picture, which ends a pause as a key
// press does: on a page, where there may be no keyboard.
bool is_tap(const SDL_Event& event);

// Whether a close request came from the display going away, with SDL's error
// text saying which.
bool display_gone();

// At the end of the program.
void end_window_system();
