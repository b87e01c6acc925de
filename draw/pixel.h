// Single pixels of the canvas. Callers keep (x, y) on the screen.
#pragma once

#include <SDL.h>

#include <cstdint>

void put_pixel(int32_t x, int32_t y, Uint32 colour);
Uint32 get_pixel(int32_t x, int32_t y);  // the pixel's current value
