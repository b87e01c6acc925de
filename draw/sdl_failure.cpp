#include "sdl_failure.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

static const char* program_name = "strips";

void name_program(const char* program)
{
    program_name = program;
}

void fail_with_sdl_error(const char* what)
{
    fprintf(stderr, "%s: %s: %s\n", program_name, what, SDL_GetError());
    SDL_Quit();
    exit(EXIT_FAILURE);
}
