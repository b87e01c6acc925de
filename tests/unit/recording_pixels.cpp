/*
 * Supplies put_pixel and get_pixel over a static array, so that drawing code can run without a
 * surface. Writes go into the log before the range check, so off-screen ones are listed as well as
 * counted. Off-screen reads are counted and give white.
 */
#include "recording_pixels.h"

#include "pixel.h"

namespace recording {

std::vector<PixelWrite> writes;
int off_screen_accesses;
static Uint32 screen[600][800];

static bool on_screen(int32_t x, int32_t y)
{
    return x >= 0 && x < 800 && y >= 0 && y < 600;
}

void reset(Uint32 colour)
{
    for (auto& row : screen)
        for (Uint32& pixel : row)
            pixel = colour;
    writes.clear();
    off_screen_accesses = 0;
}

// Neither this nor at checks its range: x must be 0 to 799 and y 0 to 599.
void set(int32_t x, int32_t y, Uint32 colour)
{
    screen[y][x] = colour;
}

Uint32 at(int32_t x, int32_t y)
{
    return screen[y][x];
}

int count(Uint32 colour)
{
    int n = 0;
    for (auto& row : screen)
        for (Uint32 pixel : row)
            n += pixel == colour;
    return n;
}

}  // namespace recording

void put_pixel(int32_t x, int32_t y, Uint32 colour)
{
    recording::writes.push_back({x, y, colour});
    if (recording::on_screen(x, y))
        recording::screen[y][x] = colour;
    else
        recording::off_screen_accesses++;
}

Uint32 get_pixel(int32_t x, int32_t y)
{
    if (recording::on_screen(x, y))
        return recording::screen[y][x];
    recording::off_screen_accesses++;
    return recording::white;
}
