#pragma once

#include <SDL.h>

#include <cstdint>

// Paints with fill the region around seed (x, y) bounded by border pixels and
// by the right, bottom and top of the screen; row 0 only when it is the seed's.
// Callers close the region with border wherever it would reach column 0.
void flood_fill(int32_t x, int32_t y, Uint32 fill, Uint32 border);
