// The canvas's pixels and the screen, where SDL shows what is flipped.
#include "canvas.h"

void clear_to_white()
{
    SDL_FillRect(canvas, nullptr, white);
}

void present()
{
    SDL_Flip(canvas);
}

void lock_canvas()
{
    if (SDL_MUSTLOCK(canvas))
        SDL_LockSurface(canvas);
}

void unlock_canvas()
{
    if (SDL_MUSTLOCK(canvas))
        SDL_UnlockSurface(canvas);
}
