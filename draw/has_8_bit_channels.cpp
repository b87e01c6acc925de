#include "window_system.h"

// SDL 1.2 maps colours into channels of at most 8 bits; on a deeper screen
// (30-bit X) it maps every grey to 0, and the picture would be all black.
bool has_8_bit_channels(const SDL_Surface* screen)
{
    const SDL_PixelFormat* f = screen->format;
    return f->BitsPerPixel == 32 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}
