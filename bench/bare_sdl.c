/* The floor of a paused SDL 1.2 viewer: a window, one flip, and SDL's own wait
 * for a key, with nothing of the project's. */
#include <SDL.h>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (screen == NULL)
        return 1;
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 255, 255, 255));
    SDL_Flip(screen);
    SDL_Event event;
    while (SDL_WaitEvent(&event) == 1 && event.type != SDL_KEYDOWN && event.type != SDL_QUIT) {
    }
    SDL_Quit();
    return 0;
}
