#include "pixel.h"

#include <cstddef>

#include "canvas.h"

// Rows are pitch bytes apart, which need not be exactly w pixels.
static Uint32* pixel_at(int32_t x, int32_t y)
{
    Uint8* row = static_cast<Uint8*>(canvas->pixels) + static_cast<ptrdiff_t>(y) * canvas->pitch;
    return reinterpret_cast<Uint32*>(row) + x;
}

void put_pixel(int32_t x, int32_t y, Uint32 colour)
{
    *pixel_at(x, y) = colour;
}

Uint32 get_pixel(int32_t x, int32_t y)
{
    return *pixel_at(x, y);
}
