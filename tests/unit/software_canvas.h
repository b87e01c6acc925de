// A real 800 x 600, 32-bit SDL surface made the canvas, so that drawing can be
// tested without a display.
#pragma once

#include <SDL.h>

#include <cstdint>

// Makes a software surface the canvas, maps its colours and clears it to white.
// A pitch of 0 lets SDL choose; a larger one leaves unused bytes after each row.
SDL_Surface* make_software_canvas(int pitch = 0);
void free_software_canvas();

// The pixel at (x, y), read by pitch straight from the surface's memory.
Uint32 pixel_of(SDL_Surface* surface, int32_t x, int32_t y);

// Grey L as the canvas maps it.
Uint32 grey(Uint8 level);
