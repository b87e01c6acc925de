// Where the next strip goes: left to right in rows of eight, rows top to bottom.
#pragma once

#include <cstdint>

// X, the left edge of the next strip's first cell, then Y, the top edge of its
// cells and bar.
extern int32_t grid_cursor[2];

void reset_cursor();    // back to (10, 10)
void advance_cursor();  // 100 to the right, or to the start of the next row
