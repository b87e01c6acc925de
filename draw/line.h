#pragma once

#include <SDL.h>

#include <cstdint>

// Paints the line from (x0, y0) to (x1, y1), both ends included, in that
// direction: max(|dx|, |dy|) + 1 pixels, the minor step on the last pixel of each run.
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Uint32 colour);
