// The screen surface of a graphical program and the colours mapped for it.
#pragma once

#include <SDL.h>

extern SDL_Surface* canvas;  // 800 x 600, 32 bits per pixel; SDL owns it
extern Uint32 white;
extern Uint32 shade[6];  // entry i is grey 250 - 50 i; entry 5 is black
constexpr int shade_black = 5;

// Initialises SDL video and opens the 800 x 600 window as the canvas, its
// colours mapped and the screen white. On failure it says why on standard
// error, naming the program, and ends it with status 1.
void open_canvas(const char* program);

// Shuts SDL down at the end of the program, where SDL's entry code does not
// (on Windows, SDLmain does it when main has returned). On a page, where the
// return from main is lost after a pause, it ends the program.
void close_canvas();

// Makes surface the canvas and maps white and the greys for its format.
void attach_canvas(SDL_Surface* surface);

void clear_to_white();
void present();

// Some surfaces must be locked while their pixels are touched.
void lock_canvas();
void unlock_canvas();
