/*
 * Passes the corners to draw_line as given, without sorting or clipping them.
 */
#include "rect.h"

#include "line.h"

void draw_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Uint32 colour)
{
    draw_line(x0, y0, x1, y0, colour);
    draw_line(x0, y1, x1, y1, colour);
    draw_line(x0, y0, x0, y1, colour);
    draw_line(x1, y1, x1, y0, colour);
}
