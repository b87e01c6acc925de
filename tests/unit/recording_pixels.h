// A stand-in for the canvas's pixels that remembers every write, in order, and
// every access that falls off the 800 x 600 screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct PixelWrite {
    int32_t x, y;
    Uint32 colour;
    bool operator==(const PixelWrite&) const = default;
};

namespace recording {

constexpr Uint32 white = 0xFFFFFF, black = 0x000000, grey = 0x808080;

extern std::vector<PixelWrite> writes;
extern int off_screen_accesses;

void reset(Uint32 colour = white);              // every pixel colour, no writes recorded
void set(int32_t x, int32_t y, Uint32 colour);  // without recording
Uint32 at(int32_t x, int32_t y);
int count(Uint32 colour);  // pixels of that colour on the screen

}  // namespace recording
