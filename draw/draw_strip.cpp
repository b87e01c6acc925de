/*
 * Draws a strip from straight lines and flood fills, placed by the shared grid cursor, which it
 * only reads.
 */
#include "draw_strip.h"

#include "canvas.h"
#include "flood_fill.h"
#include "grid_cursor.h"
#include "grid_settings.h"
#include "line.h"
#include "rect.h"

void draw_cell(int32_t index, int32_t value)
{
    int32_t left = grid_cursor[0] + 20 * index;
    int32_t top = grid_cursor[1];
    draw_rect(left, top, left + 19, top + 60, shade[shade_black]);
    // The black outline must be drawn first, since it is what stops the fill.
    flood_fill(left + 9, top + 30, shade[value + shade_offset], shade[shade_black]);
}

void draw_strip(const Strip& strip)
{
    int32_t x = grid_cursor[0], y = grid_cursor[1];
    // One lock spans the whole strip, because draw_cell takes none itself.
    lock_canvas();
    draw_line(x - 1, y, x - 1, y + 80, shade[shade_black]);
    draw_line(x - 2, y, x - 2, y + 80, shade[shade_black]);
    for (int32_t i = 0; i < strip.n; i++)
        draw_cell(i, strip.cell[i]);
    unlock_canvas();
}
