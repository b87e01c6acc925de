/*
 * Steps a shared pixel position along a row, wrapping to x = 10, 120 lower, once past row_limit.
 */
#include "grid_cursor.h"

#include "grid_settings.h"

int32_t grid_cursor[2] = {10, 10};

void reset_cursor()
{
    grid_cursor[0] = 10;
    grid_cursor[1] = 10;
}

void advance_cursor()
{
    int32_t next_x = grid_cursor[0] + 100;
    if (next_x > row_limit) {
        grid_cursor[0] = 10;
        grid_cursor[1] += 120;
    } else {
        grid_cursor[0] = next_x;
    }
}
