/*
 * Every failure is written by say_failure; the fail_ functions then end the program.
 */
#include "sdl_failure.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

static const char* program_name = "strips";

void name_program(const char* program)
{
    // Only the pointer is kept, so the string must outlive every later message.
    program_name = program;
}

void fail_with_sdl_error(const char* what)
{
    fail_because(what, SDL_GetError());
}

void fail_because(const char* what, const char* why)
{
    say_failure(what, why);
    SDL_Quit();
    exit(EXIT_FAILURE);
}

void say_failure(const char* what, const char* why)
{
    fprintf(stderr, "%s: %s: %s\n", program_name, what, why);
}
