#include "ending_signals.h"

#include <csignal>

static const int taken_by_sdl[] = {SIGINT, SIGTERM};
static constexpr int taken_count = sizeof taken_by_sdl / sizeof taken_by_sdl[0];
static void (*at_start[taken_count])(int);

void note_ending_signals()
{
    for (int i = 0; i < taken_count; i++) {
        at_start[i] = signal(taken_by_sdl[i], SIG_DFL);
        signal(taken_by_sdl[i], at_start[i]);
    }
}

void restore_ending_signals()
{
    for (int i = 0; i < taken_count; i++)
        signal(taken_by_sdl[i], at_start[i]);
}
