/*
 * Opens the window and makes its surface the one that drawing shares. The order in open_canvas
 * matters: attach_canvas maps the colours for the surface's format, so the format check comes
 * before it and clear_to_white, which needs white, after it. A step that fails ends the program
 * before canvas is set.
 */
#include "canvas.h"

#include "hold_standard_descriptors.h"
#include "sdl_failure.h"
#include "window_system.h"

SDL_Surface* canvas;
Uint32 white;
Uint32 shade[6];

void attach_canvas(SDL_Surface* surface)
{
    canvas = surface;
    white = SDL_MapRGB(canvas->format, 255, 255, 255);
    for (int i = 0; i < 6; i++) {
        Uint8 grey = static_cast<Uint8>(250 - 50 * i);
        shade[i] = SDL_MapRGB(canvas->format, grey, grey, grey);
    }
}

void open_canvas(const char* program)
{
    hold_standard_descriptors();
    name_program(program);
    prepare_window_system();
    if (const char* why = start_window_system())
        fail_because("cannot open an 800x600 window", why);
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 32, window_flags());
    if (screen == nullptr)
        fail_because("cannot open an 800x600 window", why_no_window());
    window_opened();
    if (!has_8_bit_channels(screen)) {
        // Rloss is unsigned: a 10-bit channel wraps it to 254, which the cast reads as -2, giving
        // 8 + 2 = 10.
        SDL_SetError("it has %d bits per pixel and %d a colour channel, the pictures need 32 and "
                     "8 (24-bit colour)",
                     screen->format->BitsPerPixel, 8 - static_cast<Sint8>(screen->format->Rloss));
        fail_with_sdl_error("cannot draw on this screen");
    }
    attach_canvas(screen);
    clear_to_white();
}

void close_canvas()
{
    end_window_system();
}
