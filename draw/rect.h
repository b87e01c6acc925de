#pragma once

#include <SDL.h>

#include <cstdint>

// Paints the one-pixel outline of the rectangle with corners (x0, y0) and
// (x1, y1): top and bottom left to right, left side down, right side up.
void draw_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Uint32 colour);
