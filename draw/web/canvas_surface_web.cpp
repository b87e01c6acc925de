// The canvas's pixels and the page's canvas element. Emscripten's SDL copies
// the whole picture to the element when the surface is unlocked, and back
// when it is locked, and its flip does nothing. So the surface stays locked
// from the first strip of a page to the page's end, and is shown then.
#include "canvas.h"

#include <emscripten.h>

static bool locked;

// Tells the page (and its tests) that a picture is shown.
EM_JS(void, mark_shown, (), { window['stripsShown'](); });

static void show_pixels()
{
    if (locked)
        SDL_UnlockSurface(canvas);
    locked = false;
}

// Fills the element, from which the next lock takes its pixels.
void clear_to_white()
{
    show_pixels();
    SDL_FillRect(canvas, nullptr, white);
}

void present()
{
    show_pixels();
    mark_shown();
}

void lock_canvas()
{
    if (!locked)
        SDL_LockSurface(canvas);
    locked = true;
}

void unlock_canvas() {}
