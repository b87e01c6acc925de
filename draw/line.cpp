#include "line.h"

#include <cstdlib>

#include "pixel.h"

// Vertical, horizontal and diagonal lines need no cases of their own: the
// general rule gives them the same pixels.
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Uint32 colour)
{
    put_pixel(x0, y0, colour);

    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int32_t ax = abs(dx), ay = abs(dy);
    int32_t e = 0;
    int32_t x = x0, y = y0;

    if (ax > ay) {
        for (int32_t n = 0; n < ax; n++) {
            x += sx;
            e += ay;
            if (e >= ax) {
                e -= ax;
                y += sy;
            }
            put_pixel(x, y, colour);
        }
    } else {
        for (int32_t n = 0; n < ay; n++) {
            y += sy;
            e += ax;
            if (e >= ay) {
                e -= ay;
                x += sx;
            }
            put_pixel(x, y, colour);
        }
    }
}
