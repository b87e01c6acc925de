#include "flood_fill.h"

#include "pixel.h"

// Nesting grows by one for each row the fill moves from the seed row, so a cell
// needs 31 levels and any rectangle on the screen at most 601. Only regions that
// wind up and down go deeper. Rather than run out of stack, a call past this
// depth is put off: its seed is kept here, and filled afresh from a shallow
// stack once the calls before it have returned. Should more seeds be put off at
// once than there is room for, the rest of their region stays unfilled.
static constexpr int32_t deepest_nesting = 4096;
static constexpr int32_t put_off_limit = 4096;
static int32_t put_off_x[put_off_limit];
static int32_t put_off_y[put_off_limit];
static int32_t put_off_count;

// A call whose seed is border or fill colour returns at once; most calls from
// the span walk are of that kind, so looking first saves them without changing
// a single pixel or the order of painting. Column -1 is reached only from a
// region left open at column 0, against the callers' contract; it is off the
// screen, so the fill goes no further there.
static bool worth_a_call(int32_t x, int32_t y, Uint32 fill, Uint32 border)
{
    if (x < 0)
        return false;
    Uint32 c = get_pixel(x, y);
    return c != border && c != fill;
}

static void fill_span(int32_t x, int32_t y, Uint32 fill, Uint32 border, int32_t depth)
{
    if (depth > deepest_nesting) {
        if (put_off_count < put_off_limit) {
            put_off_x[put_off_count] = x;
            put_off_y[put_off_count] = y;
            put_off_count++;
        }
        return;
    }

    Uint32 c = get_pixel(x, y);
    if (c == border || c == fill)
        return;
    put_pixel(x, y, fill);

    int32_t i = x - 1;
    while (i > 0) {
        if (get_pixel(i, y) == border)
            break;
        put_pixel(i, y, fill);
        i--;
    }

    int32_t r = x + 1;
    while (r <= 799) {
        if (get_pixel(r, y) == border)
            break;
        put_pixel(r, y, fill);
        r++;
    }

    for (int32_t j = i; j < r; j++) {
        if (y > 1 && worth_a_call(j, y - 1, fill, border))
            fill_span(j, y - 1, fill, border, depth + 1);
        if (y < 599 && worth_a_call(j, y + 1, fill, border))
            fill_span(j, y + 1, fill, border, depth + 1);
    }
}

void flood_fill(int32_t x, int32_t y, Uint32 fill, Uint32 border)
{
    put_off_count = 0;
    fill_span(x, y, fill, border, 1);
    while (put_off_count > 0) {
        put_off_count--;
        fill_span(put_off_x[put_off_count], put_off_y[put_off_count], fill, border, 1);
    }
}
